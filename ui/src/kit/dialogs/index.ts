export { Backdrop, dialogOpen, topDialogLayer, type BackdropProps } from "./Backdrop";
export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { FormDialog, requiredText, useFormDialog, type FormDialogProps } from "./FormDialog";
export { TextField, type TextFieldProps } from "./TextField";
export { SelectField, type SelectFieldProps } from "./SelectField";
export { RunningTotals, TAX_WHEN_SAVED, type RunningTotalsProps } from "./RunningTotals";
export { useInlineForm } from "./useInlineForm";
export { useConfirmFirst, type Confirmation } from "./useConfirmFirst";
