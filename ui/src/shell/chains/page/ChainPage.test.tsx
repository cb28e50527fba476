import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCanvasRun } from "../graph/canvasRun";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { installFakeBackend, type FakeBackend } from "../../../test/fakeBackend";
import { ViewScreen } from "../../screens";
import { ScreenHostProvider } from "../../screenHost";
import { ChainPage } from "./ChainPage";
import { LivePreview, NARROW_TAB_PX, previewShown } from "./GraphTab";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState({ links: [], mode: "simple" });
  useCanvasRun.setState({ running: false, play: () => {}, stop: () => {} });
});
afterEach(() => backend.uninstall());

const tabs = () => screen.queryAllByRole("tab").map((t) => t.textContent);

describe("the chain page's frame", () => {
  it("shows the tabs only in advanced mode, and going back to simple returns to the saved tab", () => {
    render(<ChainPage />);
    expect(screen.getByRole("heading", { name: "Corvanti Link" })).toBeTruthy();
    expect(tabs()).toEqual([]);
    expect(screen.queryByText("▶ Play")).toBeNull();
    expect(screen.getByText("Switch to Advanced →")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "advanced" }));
    expect(useCorvantiLinkStore.getState().mode).toBe("advanced");
    expect(localStorage.getItem("quorvalinde-corvanti-mode")).toBe("advanced");
    expect(tabs()).toEqual(["Saved", "Trace", "Graph", "Flow"]);
    expect(screen.queryByText("Switch to Advanced →")).toBeNull();

    fireEvent.click(screen.getByRole("tab", { name: "Graph" }));
    expect(screen.getByTestId("graph-tab")).toBeTruthy();
    expect(screen.queryByTestId("saved-tab")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "simple" }));
    expect(tabs()).toEqual([]);
    expect(screen.getByTestId("saved-tab")).toBeTruthy();
    // Back in advanced mode the page starts from the saved tab, not the graph it left.
    fireEvent.click(screen.getByRole("button", { name: "advanced" }));
    expect(screen.getByRole("tab", { name: "Saved" }).getAttribute("aria-selected")).toBe("true");
  });

  it("plays and stops the graph editor's canvas", () => {
    const play = vi.fn();
    const stop = vi.fn();
    useCanvasRun.setState({ running: false, play, stop });
    useCorvantiLinkStore.setState({ mode: "advanced" });
    render(<ChainPage />);
    fireEvent.click(screen.getByRole("button", { name: "▶ Play" }));
    expect(play).toHaveBeenCalledTimes(1);
    act(() => useCanvasRun.setState({ running: true }));
    fireEvent.click(screen.getByRole("button", { name: "■ Stop" }));
    expect(stop).toHaveBeenCalledTimes(1);
    expect(play).toHaveBeenCalledTimes(1);
  });
});

describe("the live preview", () => {
  it("asks for a node first, names a view it cannot show, and draws a previewable view's real screen", async () => {
    const hosted = (view: string | null) => (
      <ScreenHostProvider value={ViewScreen}>
        <LivePreview view={view} refresh={0} />
      </ScreenHostProvider>
    );
    const { rerender } = render(hosted(null));
    expect(screen.getByText("Select or play a node to preview")).toBeTruthy();
    expect(screen.getByText("Click any Navigate node to see its page here")).toBeTruthy();
    rerender(hosted("notes"));
    expect(screen.getByText('No preview available for "notes"')).toBeTruthy();
    rerender(hosted("settings"));
    expect(screen.getByText("Loading...")).toBeTruthy();
    expect(await screen.findByTestId("settings-view", {}, { timeout: 10_000 })).toBeTruthy();
  });
});

describe("the graph tab's preview", () => {
  it("starts folded in a narrow tab and follows the operator's choice once made", () => {
    const cases: [boolean | null, number, boolean][] = [
      [null, 0, true], // not measured yet
      [null, NARROW_TAB_PX - 1, false],
      [null, NARROW_TAB_PX, true],
      [true, 400, true],
      [false, 1600, false],
    ];
    for (const [choice, width, shown] of cases) expect(previewShown(choice, width), `${choice} at ${width}`).toBe(shown);
  });
});
