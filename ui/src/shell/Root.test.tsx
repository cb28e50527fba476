import { afterEach, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { Root } from "./Root";
import { installFakeBackend } from "../test/fakeBackend";

let uninstall = () => undefined as void;
afterEach(() => uninstall());

it("shows the title, the version and what the back end answers, its error text included", async () => {
  const backend = installFakeBackend().on("plugin:app|version", "1.0.1");
  uninstall = backend.uninstall;
  render(<Root />);
  expect(screen.getByRole("heading", { name: "Quorvalinde" })).toBeTruthy();
  expect(screen.getByTestId("current-view").textContent).toBe("dashboard");
  expect(await screen.findByText("Rev 1.0.1")).toBeTruthy();
  expect(await screen.findByText("App info failed: Command get_app_info not found")).toBeTruthy();
});
