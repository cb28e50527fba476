// The content of each dashboard module, by module id. Each subsystem adds its module with ONE line in
// DASHBOARD_MODULE_SCREENS (drawn without arguments); a module id without content draws nothing.
import type { ComponentType } from "react";
import { ProductionBoardModule } from "../production/ProductionBoardModule";

export const DASHBOARD_MODULE_SCREENS: { readonly [id: string]: ComponentType | undefined } = {
  board: ProductionBoardModule,
};
