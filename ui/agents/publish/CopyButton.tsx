// "Copiar" for the snippets, keys and secrets of both designs: the text goes through the program's
// clipboard inside the desktop host, and the button says "Copiado" with a check for a moment.
import { Check } from "lucide-react";
import { useCopied } from "../../shell/kit";

export const COPIED_MS = 1500;

export interface CopyButtonProps {
  text: string;
  className?: string;
  /** The accessible name while it offers to copy ("Copiar" by default). */
  label?: string;
  /** Told each time the text reached the clipboard (the v3 tabs' toast). */
  onCopied?: () => void;
}

export function CopyButton({
  text,
  className = "cf-btn",
  label = "Copiar",
  onCopied,
}: CopyButtonProps) {
  const [copied, copy] = useCopied(COPIED_MS);
  const onClick = async () => {
    if (await copy(text)) onCopied?.();
  };
  return (
    <button type="button" className={className} onClick={() => void onClick()}>
      {copied ? (
        <>
          <Check aria-hidden size={14} className="inline" /> Copiado
        </>
      ) : (
        label
      )}
    </button>
  );
}
