// The company fields as the wizard and the settings card edit them, and what each sends to the back end.
import type { Company, UpdateCompanyInput } from "../commands";

export const PAYMENT_TERMS = ["Net 15", "Net 30", "Net 45", "Net 60", "Due on Receipt"] as const;
export const DEFAULT_TERMS = "Net 30";

export interface CompanyFields {
  name: string;
  address: string;
  phone: string;
  email: string;
  tax_id: string;
  default_terms: string;
}

export function emptyCompanyFields(): CompanyFields {
  return { name: "", address: "", phone: "", email: "", tax_id: "", default_terms: DEFAULT_TERMS };
}

/** A stored profile in the fields: null as empty text, empty terms as the default. */
export function fieldsOfCompany(company: Company): CompanyFields {
  return {
    name: company.name,
    address: company.address ?? "",
    phone: company.phone ?? "",
    email: company.email ?? "",
    tax_id: company.tax_id ?? "",
    default_terms: company.default_terms || DEFAULT_TERMS,
  };
}

/**
 * What a save sends, untrimmed. An empty optional field goes as null, which clears the stored text; an
 * empty name is `emptyName`: "My Company" in the wizard, left out in the settings (which refuse a blank
 * name before saving).
 * The currency is never sent.
 */
export function companyInput(fields: CompanyFields, emptyName: string | undefined): UpdateCompanyInput {
  const orNull = (value: string) => (value === "" ? null : value);
  const input: UpdateCompanyInput = {};
  const name = fields.name === "" ? emptyName : fields.name;
  if (name !== undefined) input.name = name;
  input.address = orNull(fields.address);
  input.phone = orNull(fields.phone);
  input.email = orNull(fields.email);
  input.tax_id = orNull(fields.tax_id);
  input.default_terms = fields.default_terms;
  return input;
}
