// The record selected on the current screen, as skip conditions see it (`entity`): the detail a record
// screen has loaded, else an empty record.
import { useCustomerStore } from "../../../master_data/customerStore";
import { useInvoiceStore } from "../../../sales/invoiceStore";
import { usePartStore } from "../../../master_data/partStore";
import { useQuoteStore } from "../../../sales/quoteStore";
import { useSalesOrderStore } from "../../../sales/salesOrderStore";
import { useVendorStore } from "../../../master_data/vendorStore";

export function selectedRecord(view: string): Record<string, unknown> {
  const record = (() => {
    switch (view) {
      case "customers":
        return useCustomerStore.getState().selectedCustomer;
      case "vendors":
        return useVendorStore.getState().selectedVendor;
      case "parts":
        return usePartStore.getState().selectedPart;
      case "invoices":
        return useInvoiceStore.getState().selectedInvoice;
      case "quotes":
        return useQuoteStore.getState().selectedQuote;
      case "sales_orders":
        return useSalesOrderStore.getState().selectedOrder;
      default:
        return null;
    }
  })();
  return { ...record };
}
