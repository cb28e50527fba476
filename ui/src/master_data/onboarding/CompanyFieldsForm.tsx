// The company's identity fields, shared by the wizard's first step and the settings card.
import { TextField } from "../../kit/dialogs";
import { PAYMENT_TERMS, type CompanyFields } from "./companyForm";

type Change = (field: keyof CompanyFields, value: string) => void;

export function CompanyIdentityFields({ fields, onChange, placeholders }: { fields: CompanyFields; onChange: Change; placeholders?: boolean }) {
  const hint = (text: string) => (placeholders ? text : undefined);
  return (
    <div className="company-fields">
      <TextField label="Company Name" required value={fields.name} onChange={(v) => onChange("name", v)} placeholder={hint("Acme Manufacturing Co.")} />
      <TextField label="Address" multiline value={fields.address} onChange={(v) => onChange("address", v)} placeholder={hint("123 Main St, City, ST 12345")} />
      <div className="company-fields__pair">
        <TextField label="Phone" value={fields.phone} onChange={(v) => onChange("phone", v)} placeholder={hint("(555) 123-4567")} />
        <TextField label="Email" type="email" value={fields.email} onChange={(v) => onChange("email", v)} placeholder={hint("info@acme.example")} />
      </div>
      <TextField label="Tax ID / EIN" value={fields.tax_id} onChange={(v) => onChange("tax_id", v)} placeholder={hint("12-3456789")} />
    </div>
  );
}

export function PaymentTermsSelect({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <div className="hv-field">
      <label className="hv-field__label" htmlFor="default-payment-terms">
        Default Payment Terms
      </label>
      <select id="default-payment-terms" className="hv-field__input" value={value} onChange={(e) => onChange(e.target.value)}>
        {PAYMENT_TERMS.map((t) => (
          <option key={t} value={t}>
            {t}
          </option>
        ))}
      </select>
    </div>
  );
}
