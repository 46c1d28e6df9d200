// The look the classic cloud panels share.
export const input = "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm";
export const button = "rounded-lg px-3 py-1.5 text-sm font-medium";
export const explain = "rounded-xl bg-black/5 p-3 text-xs opacity-80";
