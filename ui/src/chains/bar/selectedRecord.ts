// The record selected on the current screen, as skip conditions see it (`entity`): the detail a record
// screen has loaded, else an empty record.
import { useCustomerStore } from "../../stores/customerStore";
import { useInvoiceStore } from "../../stores/invoiceStore";
import { usePartStore } from "../../stores/partStore";
import { useQuoteStore } from "../../stores/quoteStore";
import { useSalesOrderStore } from "../../stores/salesOrderStore";
import { useVendorStore } from "../../stores/vendorStore";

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
