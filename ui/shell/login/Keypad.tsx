import { Delete } from "lucide-react";
import type { ReactNode } from "react";

export interface KeypadProps {
  onDigit(digit: string): void;
  disabled?: boolean;
  /** The key's accessible name; the digit itself when not given. */
  digitLabel?: (digit: string) => string;
  keyClassName: string;
  /** What stands left and right of the 0 on the bottom row. */
  bottomLeft: ReactNode;
  bottomRight: ReactNode;
  className?: string;
}

const DIGITS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

/** A telephone-style keypad: 1 to 9 in three rows, then the 0 between two keys of the caller's. */
export function Keypad({
  onDigit,
  disabled = false,
  digitLabel,
  keyClassName,
  bottomLeft,
  bottomRight,
  className,
}: KeypadProps) {
  const key = (digit: string) => (
    <button
      key={digit}
      type="button"
      className={keyClassName}
      aria-label={digitLabel?.(digit)}
      disabled={disabled}
      onClick={() => onDigit(digit)}
    >
      {digit}
    </button>
  );
  return (
    <div className={`grid grid-cols-3 ${className ?? ""}`}>
      {DIGITS.map(key)}
      {bottomLeft}
      {key("0")}
      {bottomRight}
    </div>
  );
}

/** The key that takes back the last digit, drawn as the erase sign. */
export function DeleteKey({
  className,
  disabled,
  onClick,
}: {
  className: string;
  disabled: boolean;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      aria-label="Borrar"
      className={`${className} inline-flex items-center justify-center`}
      disabled={disabled}
      onClick={onClick}
    >
      <Delete aria-hidden size={20} />
    </button>
  );
}
