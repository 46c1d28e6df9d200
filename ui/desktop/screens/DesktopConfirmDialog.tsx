import { isDesktopHost } from "../bridge/commands";
import { ModalDialog } from "../../shell/dialogs";
import { classicAction, classicArguments } from "./confirmTexts";
import { useConfirmRequest } from "./useConfirmRequest";

/**
 * The classic design's question before the agent acts. It stays open after the agent gave up
 * waiting, so an answer then changes nothing; a newer question takes its place. It starts on "No",
 * so a stray Enter refuses.
 */
export function DesktopConfirmDialog() {
  if (!isDesktopHost()) return null;
  return <ClassicQuestion />;
}

function ClassicQuestion() {
  const { shown, answer } = useConfirmRequest(false);
  const args = shown ? classicArguments(shown.command) : null;
  return (
    <ModalDialog
      key={shown?.seq}
      isOpen={shown !== null}
      onClose={() => answer(false)}
      title="Permiso requerido"
      role="alertdialog"
      size="sm"
      closeOnBackdrop={false}
      footer={
        <>
          <button
            type="button"
            className="vel-modal-btn vel-modal-btn-secondary"
            data-autofocus
            onClick={() => answer(false)}
          >
            No
          </button>
          <button
            type="button"
            className="vel-modal-btn vel-modal-btn-primary"
            onClick={() => answer(true)}
          >
            Permitir
          </button>
        </>
      }
    >
      {shown && (
        <div className="space-y-3 text-sm">
          <p>
            La IA quiere <strong>{classicAction(shown.command.verb)}</strong>.
          </p>
          {args !== null && (
            <pre className="max-h-40 overflow-auto whitespace-pre-wrap break-all rounded bg-black/5 p-2 text-xs">
              {args}
            </pre>
          )}
          <p>Esta es una acción sensible. ¿La permites?</p>
        </div>
      )}
    </ModalDialog>
  );
}
