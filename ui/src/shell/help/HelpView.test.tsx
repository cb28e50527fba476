import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { buildHelpDocs } from "./helpDocs";
import { HelpBrowser, HelpView } from "./HelpView";

vi.setConfig({ testTimeout: 30_000 });

const listed = () => [...document.querySelectorAll(".hv-help__entry")].map((e) => e.textContent);
const entry = (title: string) => [...document.querySelectorAll<HTMLElement>(".hv-help__entry")].find((e) => e.textContent === title)!;
const articleTitle = () => document.querySelector(".hv-help__title")?.textContent;
const search = (text: string) => fireEvent.change(screen.getByPlaceholderText("Search docs…"), { target: { value: text } });

describe("HelpView", () => {
  it("opens at Getting Started, follows links between guides and selects from the list", () => {
    render(<HelpView />);
    expect(listed()).toHaveLength(10);
    expect(articleTitle()).toBe("Getting Started");
    expect(document.querySelector('[data-selected="true"]')?.textContent).toBe("Getting Started");

    fireEvent.click(entry("Sales Orders"));
    expect(articleTitle()).toBe("Sales Orders");
    // The link inside the sales orders guide, not the list entry of the same name.
    fireEvent.click(document.querySelector('.hv-help__body [data-guide="invoices"]')!);
    expect(articleTitle()).toBe("Invoices");
    fireEvent.click(document.querySelector('.hv-help__body [data-guide="purchasing"]')!);
    expect(articleTitle()).toBe("Purchasing");
    expect(screen.getByTestId("help-view")).toBeTruthy();
  });

  it("filters the list without touching the article, and says when nothing matches", () => {
    render(<HelpView />);
    fireEvent.click(entry("Troubleshooting"));
    search("palette");
    expect(listed()).toEqual(["Keyboard Shortcuts"]);
    expect(articleTitle()).toBe("Troubleshooting");
    search("zebra crossing");
    expect(listed()).toEqual([]);
    expect(screen.getByText('No pages match "zebra crossing"')).toBeTruthy();
    expect(articleTitle()).toBe("Troubleshooting");
    search("  ");
    expect(listed()).toHaveLength(10);
  });

  it("shows only the notice when there are no guides", () => {
    render(<HelpBrowser docs={buildHelpDocs({})} />);
    expect(screen.getByTestId("help-empty").textContent).toBe("No help docs available. (This is a bug — please report it.)");
    expect(document.querySelector(".hv-help")).toBeNull();
  });
});
