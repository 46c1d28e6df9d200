// A cron expression read in Spanish words, with the 24-hour clock.
import cronstrue from "cronstrue";
import "cronstrue/locales/es";

/** The reading, or null when the expression is not one. */
export function cronReading(expression: string): string | null {
  const value = expression.trim();
  if (value === "") return null;
  try {
    return cronstrue.toString(value, {
      locale: "es",
      use24HourTimeFormat: true,
      throwExceptionOnParseError: true,
    });
  } catch {
    return null;
  }
}
