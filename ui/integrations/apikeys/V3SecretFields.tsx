// The password and second-factor fields that confirm a change: a password input and a one-time-code
// input of at most six digits. Their values live in the caller's state and are cleared by it after
// every attempt. The code field sets no length of its own: a code pasted as "123 456" would be cut
// by the browser before its spaces are taken out.
import { useId } from "react";

export const onlyDigits = (value: string) => value.replace(/\D/g, "").slice(0, 6);

export function V3SecretFields({
  password,
  code,
  onPassword,
  onCode,
  passwordLabel = "Tu clave",
}: {
  password: string;
  code: string;
  onPassword(value: string): void;
  onCode(value: string): void;
  passwordLabel?: string;
}) {
  const ids = { password: useId(), code: useId() };
  return (
    <div className="ak-secret">
      <label className="cf-field" htmlFor={ids.password}>
        {passwordLabel}
      </label>
      <input
        id={ids.password}
        className="cf-input"
        type="password"
        autoComplete="current-password"
        value={password}
        onChange={(e) => onPassword(e.target.value)}
      />
      <label className="cf-field" htmlFor={ids.code}>
        2FA (si lo tienes)
      </label>
      <input
        id={ids.code}
        className="cf-input cf-mono"
        inputMode="numeric"
        autoComplete="one-time-code"
        value={code}
        onChange={(e) => onCode(onlyDigits(e.target.value))}
      />
    </div>
  );
}
