// The classic panels' words for a call that failed before the box could say why.
import type { BoxFailure } from "../client";

export const CLASSIC_UNREACHABLE = "No se pudo conectar con la caja.";
export const CLASSIC_UNREADABLE = "La respuesta de la caja no se pudo leer.";

/** A classic panel's text for a failure: the panel words a refusal, the rest read alike. */
export function classicFailureText(
  failure: BoxFailure,
  refusal: (body: unknown, status: number, raw: string) => string,
): string {
  switch (failure.kind) {
    case "refused":
      return refusal(failure.body, failure.status, failure.raw);
    case "unreadable":
      return CLASSIC_UNREADABLE;
    default:
      return CLASSIC_UNREACHABLE;
  }
}
