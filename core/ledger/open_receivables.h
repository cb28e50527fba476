// What customers owe, as one rule: the invoices the back-posting puts on the receivables account and what each
// still carries there. The AR aging and its summary, the dashboard's overdue figures and a customer's outstanding
// balance all select their invoices through these conditions, so they add up to the receivables account.
#pragma once

#include <string>

namespace plixa {

// The invoices the ledger carries on receivables (SQL on the columns of `invoices`): sent, overdue or paid, the
// status in any case, with a total of at least a cent either way. A draft is not owed yet; a void invoice's entry
// is reversed; a paid one that still shows a balance is owed that balance.
inline constexpr char kPostedInvoice[] = "LOWER(status) IN ('sent', 'overdue', 'paid') AND ABS(total) > 0.005";

// Of those, the ones whose balance is not yet settled to the cent. A credit memo's balance is negative and
// lowers what the customer owes.
inline constexpr char kOpenBalance[] = "ROUND(balance_due, 2) <> 0";

// An open invoice is past due when something is owed on it and its due date ("YYYY-MM-DD" text) lies before the
// as-of date bound as ?1. An invoice without a due date, and a credit, are never past due: they count as current.
inline constexpr char kOwed[] = "balance_due > 0";

// kPostedInvoice and kOpenBalance together, parenthesised.
inline std::string open_invoice_condition() { return std::string("(") + kPostedInvoice + ") AND " + kOpenBalance; }

// The past-due condition on ?1, parenthesised.
inline std::string past_due_condition() { return std::string("(") + kOwed + " AND due_date < ?1)"; }

}  // namespace plixa
