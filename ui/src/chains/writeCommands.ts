// The business commands a graph node may run, and which of them change records or stock: those the back end's
// command table registers as writes. Every command a node can run today writes; a command missing from the
// list is taken as one that writes, so a chain that runs it asks first.
const WRITE_COMMANDS: ReadonlySet<string> = new Set([
  "create_customer",
  "delete_customer",
  "create_vendor",
  "delete_vendor",
  "create_part",
  "create_quote",
  "convert_quote_to_order",
  "create_sales_order",
  "update_sales_order_status",
  "generate_invoice",
  "record_payment",
  "create_native_po",
  "send_native_po",
  "receive_native_po",
  "create_work_order",
  "start_work_order",
  "complete_work_order",
  "create_adjustment",
  "sync_gl",
  "import_parts_csv",
  "import_vendors_csv",
  "import_customers_csv",
]);

/** The commands known to only read; none of the node commands does. */
const READ_COMMANDS: ReadonlySet<string> = new Set();

/** Whether running `command` may create, change or delete records or stock. */
export const commandWrites = (command: string) => WRITE_COMMANDS.has(command) || !READ_COMMANDS.has(command);
