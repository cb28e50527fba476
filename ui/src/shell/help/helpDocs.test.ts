import { describe, expect, it } from "vitest";
import { buildHelpDocs, filterHelpDocs, guideLinkSlug, HELP_DOCS, renderGuide } from "./helpDocs";

describe("the shipped guides", () => {
  it("are the ten guides in order, each with its title and level-two sections", () => {
    expect(HELP_DOCS.map((d) => [d.order, d.slug, d.title])).toEqual([
      [1, "getting-started", "Getting Started"],
      [2, "customers", "Customers"],
      [3, "quotes", "Quotes"],
      [4, "sales-orders", "Sales Orders"],
      [5, "invoices", "Invoices"],
      [6, "purchasing", "Purchasing"],
      [7, "corvanti-link", "Corvanti Link"],
      [8, "backup-restore", "Backup & Restore"],
      [9, "keyboard-shortcuts", "Keyboard Shortcuts"],
      [10, "troubleshooting", "Troubleshooting"],
    ]);
    const headings = (slug: string) =>
      HELP_DOCS.find((d) => d.slug === slug)!.body.split("\n").filter((l) => l.startsWith("## ")).map((l) => l.slice(3));
    expect(headings("getting-started")).toEqual([
      "The sidebar", "First thing to do", "The workflow you'll use most", "Dashboard", "Searching", "Corvanti Link",
      "Backups", "When something goes wrong",
    ]);
    expect(headings("invoices")).toEqual([
      "Generating an invoice", "Status flow", "Recording a payment", "Overdue invoices", "AR Aging report", "The PDF",
      "Credit balances", "GL sync", "Voiding",
    ]);
    expect(headings("purchasing")).toContain("GL sync");
    expect(headings("keyboard-shortcuts")).toEqual([
      "Global", "In a dialog or the palette", "The command palette", "In the search box", "The scan box", "Customizing shortcuts",
      "Power-user tip",
    ]);
    expect(headings("troubleshooting")).toEqual([
      "Logs", "Reporting a bug", "The app won't start", "A button doesn't do anything", "The app feels slow",
      "Data looks wrong", "Contact",
    ]);
  });

  it("link only to guides that exist", () => {
    const slugs = new Set(HELP_DOCS.map((d) => d.slug));
    for (const doc of HELP_DOCS)
      for (const [, href] of doc.body.matchAll(/\]\(([^)]+)\)/g)) {
        const slug = guideLinkSlug(href);
        expect(slug && slugs.has(slug), `${doc.slug} links to ${href}`).toBe(true);
      }
  });
});

describe("buildHelpDocs", () => {
  it("reads number and slug from the file name and the title from the first line", () => {
    const docs = buildHelpDocs({
      "/docs/user/12-late.md": "#   Late one  \n\n\n  Body text",
      "/docs/user/notes.md": "No title here\n## Part",
      "/docs/user/02-early.md": "# Early\r\nSecond",
      "/docs/user/03-no-space.md": "#Tight\ntext",
    });
    expect(docs).toEqual([
      { slug: "early", title: "Early", body: "Second", order: 2 },
      { slug: "no-space", title: "no-space", body: "#Tight\ntext", order: 3 },
      { slug: "late", title: "Late one", body: "Body text", order: 12 },
      { slug: "notes", title: "notes", body: "No title here\n## Part", order: 999 },
    ]);
  });
});

describe("filterHelpDocs", () => {
  const docs = buildHelpDocs({
    "/docs/user/01-alpha.md": "# Alpha\nPress Ctrl+K to search.",
    "/docs/user/02-beta-test.md": "# Beta\nNothing here.",
  });
  const slugs = (search: string) => filterHelpDocs(docs, search).map((d) => d.slug);
  it.each([
    ["", ["alpha", "beta-test"]],
    ["   ", ["alpha", "beta-test"]],
    ["ctrl+k", ["alpha"]],
    ["BETA", ["beta-test"]],
    ["a-te", ["beta-test"]], // the slug
    [" to", ["alpha"]], // the leading space counts
    [" nothing", []], // the body starts with "Nothing": no space before it
    [" here", ["beta-test"]],
    ["nowhere at all", []],
  ])("%j lists %j", (search, expected) => {
    expect(slugs(search)).toEqual(expected);
  });
});

describe("renderGuide", () => {
  const box = (md: string) => {
    const div = document.createElement("div");
    div.innerHTML = renderGuide(md);
    return div;
  };

  it("turns links to guides into buttons and other links into outside links", () => {
    const div = box(
      "[Invoices](05-invoices.md) [GL](06-PURCHASING.md#gl-sync) [Site](https://example.com/x) " +
        "[Mail](mailto:a@b.c) [Bad](javascript:alert(1)) [Data](data:text/html,hi)",
    );
    expect([...div.querySelectorAll("button")].map((b) => [b.textContent, b.dataset.guide])).toEqual([
      ["Invoices", "invoices"],
      ["GL", "purchasing"],
    ]);
    expect([...div.querySelectorAll("a")].map((a) => [a.textContent, a.getAttribute("href"), a.target, a.rel])).toEqual([
      ["Site", "https://example.com/x", "_blank", "noopener noreferrer"],
      ["Mail", "mailto:a@b.c", "_blank", "noopener noreferrer"],
    ]);
    expect(div.textContent).toContain("Bad");
    expect(div.textContent).toContain("Data");
  });

  it("shows HTML as text", () => {
    const div = box('<script>alert(1)</script>\n\nInline <b onclick="x()">bold</b> <img src=x onerror=alert(1)>');
    expect(div.querySelector("script, b, img")).toBeNull();
    expect(div.textContent).toContain("<script>alert(1)</script>");
    expect(div.textContent).toContain('<b onclick="x()">bold</b>');
  });

  it("puts tables in a box that scrolls sideways and keeps code", () => {
    const div = box("| Key | Action |\n| --- | --- |\n| `G` | Palette |\n\n```\nplain <code>\n```");
    expect(div.querySelector(".hv-help__table > table th")?.textContent).toBe("Key");
    expect(div.querySelector("td code")?.textContent).toBe("G");
    expect(div.querySelector("pre code")?.textContent).toBe("plain <code>\n");
  });

  it("shows the four key lists of the shortcuts guide as tables", () => {
    const guide = HELP_DOCS.find((d) => d.slug === "keyboard-shortcuts")!;
    expect(box(guide.body).querySelectorAll("table")).toHaveLength(4);
  });
});
