import { expect, it } from "vitest";
import { templateWords } from "./templateWords";

it.each([
  ["${upstream.id}", "the record the node before made"],
  ["Vendor for ${upstream.customer_number}", "Vendor for the customer number the node before made"],
  ["${context.order.id} / ${upstream.total}", "the order record the node before made / the total the node before made"],
  ["Plain text", null],
  ["${unknown.name}", null],
])("%s reads %s", (text, words) => {
  expect(templateWords(text)).toBe(words);
});
