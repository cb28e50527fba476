// The reason every correction of posted stock and money carries (production reports, rework dispositions,
// receipt corrections, payment and credit reversals, refunds, return credits), whichever domain holds it.
//
// A correction is one command of the page, sent through the shared correction dialog with a request key.
// Its handler (app/ipc/corrections/correction_frame.h) reads the arguments, locks the connection, builds the
// canonical payload and runs the body under the mutation receipt (core/platform/mutation_receipts.h); the body
// is a free function in core/ that:
//   - refuses a blank reason first, with require_reason, before it opens its own savepoint;
//   - stores the reason exactly as sent (not trimmed) on the rows it writes and uses it as the description of
//     the journal entries it posts;
//   - never deletes: a reversed row gets `reversed_at` = datetime('now') and `reversal_reason`;
//   - writes no log line and fires no webhook.
#pragma once
#include <string>

namespace plixa {

// Error("A reason is required") when the reason is empty after trimming white space.
void require_reason(const std::string& reason);

}  // namespace plixa
