import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installLinkOpener } from "./lib/links";
import { Root } from "./shell/Root";
// The stores exist from the start of the page; the navigation store reads its stored keys now.
import "./stores";

installLinkOpener();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
