// The user guides that ship inside the page: Markdown files, read once when the page loads.
import DOMPurify from "dompurify";
import { Marked, type Tokens } from "marked";

export interface HelpDoc {
  slug: string;
  title: string;
  /** The Markdown text without the title line. */
  body: string;
  order: number;
}

const GUIDE_FILE = /^(\d+)-(.+)\.md$/;
const TITLE_LINE = /^#[ \t]+([^\r\n]*)(\r?\n|$)/;

/** The guide records of a table from document path to Markdown text, sorted by their number. */
export function buildHelpDocs(table: Readonly<Record<string, string>>): HelpDoc[] {
  const docs = Object.entries(table).map(([path, text]) => {
    const file = path.split("/").pop() ?? path;
    const named = GUIDE_FILE.exec(file);
    const order = named ? Number(named[1]) : 999;
    const slug = named ? named[2] : file.replace(/\.md$/, "");
    const heading = TITLE_LINE.exec(text);
    return heading
      ? { slug, title: heading[1].trim(), body: text.slice(heading[0].length).trimStart(), order }
      : { slug, title: slug, body: text, order };
  });
  return docs.sort((a, b) => a.order - b.order);
}

/** The guides whose title, body or slug hold the search text; all of them for a blank text. */
export function filterHelpDocs(docs: readonly HelpDoc[], search: string): HelpDoc[] {
  if (search.trim() === "") return [...docs];
  const q = search.toLowerCase();
  return docs.filter((d) => d.title.toLowerCase().includes(q) || d.body.toLowerCase().includes(q) || d.slug.includes(q));
}

const GUIDE_LINK = /^\d+-([a-z-]+)\.md(#.*)?$/i;
const SCHEME = /^([a-z][a-z0-9+.-]*):/i;
const ALLOWED_SCHEMES = new Set(["http", "https", "mailto", "irc", "ircs", "xmpp"]);

/** The slug a link to another guide names ("05-invoices.md#x" → "invoices"), else null. */
export function guideLinkSlug(href: string): string | null {
  const m = GUIDE_LINK.exec(href);
  return m ? m[1].toLowerCase() : null;
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

const markdown = new Marked({
  gfm: true,
  renderer: {
    // HTML written in a guide is shown as text, never interpreted.
    html({ text }: Tokens.HTML | Tokens.Tag) {
      return escapeHtml(text);
    },
    link({ href, tokens }: Tokens.Link) {
      const text = this.parser.parseInline(tokens);
      const slug = guideLinkSlug(href);
      if (slug) return `<button type="button" class="hv-help__guide-link" data-guide="${escapeHtml(slug)}">${text}</button>`;
      const scheme = SCHEME.exec(href)?.[1].toLowerCase();
      if (scheme && !ALLOWED_SCHEMES.has(scheme)) return text;
      return `<a href="${escapeHtml(href)}" target="_blank" rel="noopener noreferrer">${text}</a>`;
    },
  },
});

/** A guide's body as sanitised HTML. Links to other guides become buttons carrying `data-guide`. */
export function renderGuide(body: string): string {
  const html = (markdown.parse(body, { async: false }) as string)
    .replace(/<table>/g, '<div class="hv-help__table"><table>')
    .replace(/<\/table>/g, "</table></div>");
  return DOMPurify.sanitize(html, { ADD_ATTR: ["target"] });
}

const FILES = import.meta.glob<string>("./guides/*.md", { query: "?raw", import: "default", eager: true });

/** Document path ("/docs/user/01-getting-started.md") to Markdown text, fixed at build time. */
export const HELP_DOC_TABLE: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(FILES).map(([path, text]) => [`/docs/user/${path.split("/").pop()}`, text]),
);

export const HELP_DOCS: readonly HelpDoc[] = buildHelpDocs(HELP_DOC_TABLE);
