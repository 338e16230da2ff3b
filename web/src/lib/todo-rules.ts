// The rules that give the records their behaviour, gathered in one place for importers.
// Each is pure: it returns new arrays and records and hands back an untouched input as is.
export * from "./todo-tree";
export * from "./todo-repeat";
export * from "./todo-completion";
export * from "./todo-status";
export * from "./todo-labels";
export * from "./todo-estimate";
export * from "./todo-links";
