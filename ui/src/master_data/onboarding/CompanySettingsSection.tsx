// The company at the top of the settings view: its identity, its default payment terms, and one
// "Save Settings" for both cards. The fields follow every profile that arrives in the store.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/bridge";
import { useCompanyStore } from "../companyStore";
import { useSettingsMessage } from "../../kit/settingsMessage";
import { CompanyIdentityFields, PaymentTermsSelect } from "./CompanyFieldsForm";
import { companyInput, emptyCompanyFields, fieldsOfCompany, type CompanyFields } from "./companyForm";
import "./onboarding.css";

export const COMPANY_NAME_REQUIRED = "Company name cannot be cleared";

export function CompanySettingsSection() {
  const company = useCompanyStore((s) => s.company);
  const fetchCompany = useCompanyStore((s) => s.fetchCompany);
  const updateCompany = useCompanyStore((s) => s.updateCompany);
  const report = useSettingsMessage("main");
  const [fields, setFields] = useState<CompanyFields>(emptyCompanyFields);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    void fetchCompany();
  }, [fetchCompany]);
  useEffect(() => {
    if (company) setFields(fieldsOfCompany(company));
  }, [company]);

  const change = (field: keyof CompanyFields, value: string) => setFields((f) => ({ ...f, [field]: value }));

  // A blank name is refused here with the back end's own reason: sending none would keep the stored
  // name while the page said "Settings saved.".
  const save = async () => {
    if (fields.name.trim() === "") {
      report(`Error: ${COMPANY_NAME_REQUIRED}`);
      return;
    }
    setSaving(true);
    try {
      await updateCompany(companyInput(fields, undefined));
      report("Settings saved.");
    } catch (e) {
      report(`Error: ${errorText(e)}`);
    } finally {
      setSaving(false);
    }
  };

  return (
    <>
      <section className="card hv-settings__card" data-testid="settings-company">
        <h3 className="hv-settings__title">Company Information</h3>
        <CompanyIdentityFields fields={fields} onChange={change} />
      </section>
      <section className="card hv-settings__card" data-testid="settings-preferences">
        <h3 className="hv-settings__title">Preferences</h3>
        <PaymentTermsSelect value={fields.default_terms} onChange={(v) => change("default_terms", v)} />
      </section>
      <div>
        <button type="button" className="btn btn-primary" disabled={saving} onClick={() => void save()}>
          {saving ? "Saving..." : "Save Settings"}
        </button>
      </div>
    </>
  );
}
