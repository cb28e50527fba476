// Stock adjustments, lots, and bills of materials with their operations and substitutes: each command's arguments and its result.
import type { AddBomLineSubstituteInput, AddBomOperationInput, BomDetail, BomLineInput, BomOperation, BomSubstitute, BomSummary, BomTreeRow, CreateBomInput, CreatedBom, MaterialRequirement, UpdateBomInput } from "../production/commands";
import type { Adjustment, AdjustmentInput, Lot, LotInput } from "../purchasing/commands";
import type { Command, RequestKey } from "../lib/commands/command";

export interface InventoryCommands {
  add_bom_line: Command<{ bomId: string; line: BomLineInput }, string>;
  add_bom_line_substitute: Command<{ input: AddBomLineSubstituteInput }, string>;
  add_bom_operation: Command<{ input: AddBomOperationInput }, string>;
  consume_lot: Command<{ lotId: string; qty: number }, null>;
  /** Answers the part's new quantity on hand; a count sends what was counted and the quantity it was counted against. */
  create_adjustment: Command<{ input: AdjustmentInput; countedQty?: number | null; expectedQoh?: number | null } & RequestKey, number>;
  create_bom: Command<{ input: CreateBomInput }, CreatedBom>;
  /** Answers the new lot's id. */
  create_lot: Command<{ input: LotInput }, string>;
  delete_bom: Command<{ id: string }, null>;
  explode_bom: Command<{ bomId: string; qty: number }, MaterialRequirement[]>;
  get_bom_detail: Command<{ id: string }, BomDetail>;
  get_bom_line_substitutes: Command<{ bomLineId: string }, BomSubstitute[]>;
  get_bom_tree: Command<{ bomId: string }, BomTreeRow[]>;
  link_sub_bom: Command<{ bomLineId: string; subBomId?: string | null }, null>;
  list_adjustments: Command<{ partId?: string | null }, Adjustment[]>;
  /** The document number each movement reference names; free text and unknown ids are left out. */
  get_stock_reference_numbers: Command<{ references: string[] }, Record<string, string>>;
  list_bom_operations: Command<{ bomId: string }, BomOperation[]>;
  list_boms: Command<{ search?: string | null }, BomSummary[]>;
  list_lots_for_part: Command<{ partId: string }, Lot[]>;
  quarantine_lot: Command<{ lotId: string }, null>;
  remove_bom_line: Command<{ lineId: string }, null>;
  remove_bom_line_substitute: Command<{ id: string }, null>;
  remove_bom_operation: Command<{ id: string }, null>;
  reserve_lot: Command<{ lotId: string }, null>;
  update_bom: Command<{ id: string; input: UpdateBomInput }, null>;
}
