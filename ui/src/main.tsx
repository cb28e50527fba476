import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installLinkOpener } from "./lib/links";
import { Root } from "./shell/Root";
// The navigation store exists from the start of the page and reads its stored keys now.
import "./stores/erpStore";

installLinkOpener();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
