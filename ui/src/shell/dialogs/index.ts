export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { FormDialog, type FormDialogProps } from "./FormDialog";
export { TextField, type TextFieldProps } from "./TextField";
