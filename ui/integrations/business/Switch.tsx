// The on/off switch of the business page's settings and scenes.
export function Switch({
  label,
  checked,
  onChange,
  disabled = false,
}: {
  label: string;
  checked: boolean;
  onChange(on: boolean): void;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-label={label}
      aria-checked={checked}
      disabled={disabled}
      className={`h-6 w-11 shrink-0 rounded-full p-0.5 transition ${checked ? "bg-accent" : "bg-slate-300"}`}
      onClick={() => onChange(!checked)}
    >
      <span
        className={`block h-5 w-5 rounded-full bg-white transition ${checked ? "translate-x-5" : ""}`}
      />
    </button>
  );
}
