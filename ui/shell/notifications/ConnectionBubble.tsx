import { WifiOff } from "lucide-react";
import { useBoxReachable } from "./useBoxReachable";

/** A small bubble while the box cannot be reached, and a short note when it comes back. */
export function ConnectionBubble() {
  const { reachable, recovered } = useBoxReachable();
  if (reachable && !recovered) return null;
  return (
    <div
      role="status"
      aria-live="polite"
      className={`fixed bottom-4 left-1/2 z-50 flex -translate-x-1/2 items-center gap-2 rounded-full px-4 py-2 text-sm text-white shadow-lg ${
        reachable ? "bg-emerald-600" : "bg-neutral-800"
      }`}
    >
      {reachable ? (
        "Conexión restablecida"
      ) : (
        <>
          <WifiOff aria-hidden className="h-4 w-4" />
          <span>Sin conexión</span>
          <span className="opacity-70">· reintentando…</span>
        </>
      )}
    </div>
  );
}
