import type { FormEvent, RefObject } from "react";
import { digitsOnly } from "./inputs";
import { DeleteKey, Keypad } from "./Keypad";

export const SWITCH_PIN_LENGTH = 6;
const SHORTEST_PIN = 4;

export interface SwitchPinPadProps {
  pin: string;
  onPinChange(pin: string): void;
  /**
   * Called with the PIN as soon as its sixth digit is entered, or when a shorter one of at least
   * four digits is confirmed with "Continuar" or Enter.
   */
  onComplete(pin: string): void;
  disabled?: boolean;
  inputRef?: RefObject<HTMLInputElement>;
}

const KEY =
  "h-12 rounded-xl bg-[var(--vel-surface-2)] text-lg font-medium text-[color:var(--vel-text-primary)] transition-colors hover:bg-[var(--vel-surface-hover)] disabled:opacity-40";

/** The switch dialog's PIN entry: six dots, a keypad and the keyboard; no button to confirm. */
export function SwitchPinPad({
  pin,
  onPinChange,
  onComplete,
  disabled = false,
  inputRef,
}: SwitchPinPadProps) {
  const change = (value: string) => {
    const next = digitsOnly(value, SWITCH_PIN_LENGTH);
    onPinChange(next);
    if (next.length === SWITCH_PIN_LENGTH && next !== pin) onComplete(next);
  };
  // PINs of four and five digits exist too; they cannot wait for a sixth, so they are confirmed.
  const confirm = (event: FormEvent) => {
    event.preventDefault();
    if (!disabled && pin.length >= SHORTEST_PIN) onComplete(pin);
  };
  return (
    <form onSubmit={confirm} className="flex flex-col items-center gap-4">
      <div className="relative px-2 py-2">
        <div className="flex gap-3" aria-hidden>
          {Array.from({ length: SWITCH_PIN_LENGTH }, (_, at) => (
            <span
              key={at}
              className={`h-3 w-3 rounded-full border border-[color:var(--vel-border-strong)] ${at < pin.length ? "bg-[color:var(--vel-text-primary)]" : ""}`}
            />
          ))}
        </div>
        <input
          ref={inputRef}
          type="password"
          inputMode="numeric"
          autoComplete="off"
          aria-label="PIN"
          readOnly={disabled}
          value={pin}
          onChange={(event) => change(event.target.value)}
          className="absolute inset-0 h-full w-full cursor-pointer opacity-0"
        />
      </div>
      <Keypad
        className="w-[228px] gap-2.5"
        keyClassName={KEY}
        disabled={disabled}
        onDigit={(digit) => change(pin + digit)}
        bottomLeft={<span aria-hidden />}
        bottomRight={
          <DeleteKey
            className={KEY}
            disabled={disabled}
            onClick={() => onPinChange(pin.slice(0, -1))}
          />
        }
      />
      <button
        type="submit"
        className="vel-modal-btn vel-modal-btn-primary w-[228px]"
        disabled={disabled || pin.length < SHORTEST_PIN}
      >
        {disabled ? "Verificando…" : "Continuar"}
      </button>
    </form>
  );
}
