// The cards of the settings view, top to bottom. Each subsystem adds its card with ONE line in
// SETTINGS_CARDS below (the slot's key and its component, drawn without arguments); a slot without a
// component is simply left out. The two message lines are the frame's own and stand where
// SETTINGS_LAYOUT puts them; a card reports to them with useSettingsMessage (kit/settingsMessage.tsx).
import type { ComponentType } from "react";
import { ProductClassesCard } from "../../ledger/ProductClassesCard";
import { TaxRatesCard } from "../../ledger/TaxRatesCard";
import { MobileDeviceCard } from "../chains/settings/MobileDeviceCard";
import { ScheduledChainsCard } from "../chains/settings/ScheduledChainsCard";
import { WebhooksCard } from "../chains/settings/WebhooksCard";
import { ProfilesCard } from "../../exchange/dashboard/ProfilesCard";
import { CompanySettingsSection } from "../../master_data/onboarding/CompanySettingsSection";
import { ClearBusinessDataCard, DatabaseBackupCard } from "../../system/backup/DataSection";
import { ExportDataCard } from "../../exchange/data/ExportDataCard";
import { ImportDataCard } from "../../exchange/data/ImportDataCard";
import { SampleDataCard } from "../../system/SampleDataCard";
import { ShortcutsCard } from "./ShortcutsCard";
import { SmartBackupsCard } from "../../system/backup/SmartBackupsCard";
import { UpdatesPanel } from "./UpdatesPanel";

export const SETTINGS_SLOTS = [
  "company", // "Company Information"
  "preferences", // "Preferences" (default payment terms)
  "save_settings", // the "Save Settings" button of the two cards above
  "updates", // "Updates"
  "keyboard_shortcuts", // "Keyboard Shortcuts"
  "view_profiles", // "View Profiles"
  "tax_rates", // "Tax Rates"
  "product_classes", // "Product Classes"
  "clear_business_data", // "Clear business data"
  "smart_backups", // "Smart Backups"
  "database_backup", // "Database Backup" with "Restore from Backup"
  "import_data", // "Import Data"
  "export_data", // "Export Data"
  "mobile_device", // "Connect Mobile Device"
  "webhooks", // "Webhooks & API Hooks"
  "scheduled_chains", // "Scheduled chains"
  "sample_data", // "Sample Data"
] as const;

export type SettingsSlot = (typeof SETTINGS_SLOTS)[number];

/** The order of the view: the slots with the frame's message lines between them. */
export const SETTINGS_LAYOUT: readonly (SettingsSlot | { message: "main" | "data" })[] = [
  { message: "main" },
  ...SETTINGS_SLOTS.slice(0, SETTINGS_SLOTS.indexOf("import_data")),
  { message: "data" },
  ...SETTINGS_SLOTS.slice(SETTINGS_SLOTS.indexOf("import_data")),
];

export const SETTINGS_CARDS: { readonly [S in SettingsSlot]?: ComponentType } = {
  company: CompanySettingsSection, // with the "Preferences" card and "Save Settings"
  updates: UpdatesPanel,
  keyboard_shortcuts: ShortcutsCard,
  view_profiles: ProfilesCard,
  tax_rates: TaxRatesCard,
  product_classes: ProductClassesCard,
  mobile_device: MobileDeviceCard,
  webhooks: WebhooksCard,
  scheduled_chains: ScheduledChainsCard,
  clear_business_data: ClearBusinessDataCard,
  smart_backups: SmartBackupsCard,
  database_backup: DatabaseBackupCard,
  import_data: ImportDataCard,
  export_data: ExportDataCard,
  sample_data: SampleDataCard,
};
