// The help view: the user guides listed at the left, searchable, one rendered at the right.
import { useMemo, useState, type MouseEvent } from "react";
import { filterHelpDocs, HELP_DOCS, renderGuide, type HelpDoc } from "./helpDocs";
import "./help.css";

export function HelpView() {
  return <HelpBrowser docs={HELP_DOCS} />;
}

export function HelpBrowser({ docs }: { docs: readonly HelpDoc[] }) {
  const [selected, setSelected] = useState(docs[0]?.slug ?? "");
  const [search, setSearch] = useState("");
  const listed = useMemo(() => filterHelpDocs(docs, search), [docs, search]);
  const doc = docs.find((d) => d.slug === selected) ?? docs[0];
  const html = useMemo(() => (doc ? renderGuide(doc.body) : ""), [doc]);

  if (!doc) {
    return (
      <p className="hv-help__empty" data-testid="help-empty">
        No help docs available. (This is a bug — please report it.)
      </p>
    );
  }

  const followGuideLink = (event: MouseEvent<HTMLElement>) => {
    const link = (event.target as Element).closest<HTMLElement>("[data-guide]");
    if (!link) return;
    event.preventDefault();
    setSelected(link.dataset.guide ?? "");
    event.currentTarget.closest(".hv-help__article")?.scrollTo?.({ top: 0 });
  };

  return (
    <div className="hv-help" data-testid="help-view">
      <aside className="hv-help__side">
        <input
          className="hv-help__search"
          type="search"
          placeholder="Search docs…"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <nav className="hv-help__list">
          {listed.length === 0 ? (
            <p className="hv-help__none">No pages match "{search}"</p>
          ) : (
            listed.map((d) => (
              <button
                key={d.slug}
                type="button"
                className="hv-help__entry"
                data-slug={d.slug}
                data-selected={d.slug === doc.slug}
                onClick={() => setSelected(d.slug)}
              >
                {d.title}
              </button>
            ))
          )}
        </nav>
        <p className="hv-help__note">
          Still stuck? Go to <strong>Diagnostics</strong> → Report an Issue to send us a bundle.
        </p>
      </aside>
      <article className="hv-help__article" data-slug={doc.slug}>
        <h2 className="hv-help__title">{doc.title}</h2>
        <div className="hv-help__body" onClick={followGuideLink} dangerouslySetInnerHTML={{ __html: html }} />
      </article>
    </div>
  );
}
