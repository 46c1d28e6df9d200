import { AlertTriangle } from "lucide-react";
import { useState, type FormEvent } from "react";
import { ModalDialog } from "../../shell/dialogs";
import {
  Button,
  Card,
  ErrorText,
  fieldClass,
  messageOr,
  mutedClass,
  useBoxQuery,
  useBusyAction,
} from "../../shell/kit";
import {
  CODE_MAX_LENGTH,
  NO_ANSWER_TEXT,
  UNEXPECTED_TEXT,
  asksForSecondFactor,
  codeValid,
  credentialValid,
  forgetThisComputer,
  nameConfirmed,
  requestDeletion,
  type DeletionRequest,
  type DeletionResult,
} from "../account";
import { createSecurityApi } from "../api";

export interface DeleteAccountPanelProps {
  dark: boolean;
  profileName: string;
  /** An administrator confirms with the password, anyone else with the PIN. */
  isAdmin: boolean;
  /** Runs once the box deleted the account and this computer forgot it. */
  onDeleted(): Promise<void> | void;
  /** Whether the account has the second factor on; a failed read counts as off. */
  readTwoFactor?: () => Promise<boolean>;
  deleteAccount?: (request: DeletionRequest) => Promise<DeletionResult>;
}

const securityApi = createSecurityApi();
const readStatus = async () => {
  const result = await securityApi.twoFactorStatus();
  return result.ok && result.value.enabled;
};

/** The danger zone of the profiles panel: deleting the account, confirmed three ways. */
export function DeleteAccountPanel({
  dark,
  profileName,
  isAdmin,
  onDeleted,
  readTwoFactor = readStatus,
  deleteAccount = requestDeletion,
}: DeleteAccountPanelProps) {
  const [open, setOpen] = useState(false);
  return (
    <Card dark={dark} danger title="Zona de peligro">
      <p className={`mb-3 text-sm ${mutedClass(dark)}`}>
        Eliminar tu cuenta borra permanentemente todas tus conversaciones, memorias, agentes,
        tareas, dispositivos, claves y configuraciones.
      </p>
      <Button kind="danger" onClick={() => setOpen(true)}>
        Borrar mi cuenta
      </Button>
      {open && (
        <DeleteDialog
          dark={dark}
          profileName={profileName}
          isAdmin={isAdmin}
          readTwoFactor={readTwoFactor}
          deleteAccount={deleteAccount}
          onCancel={() => setOpen(false)}
          onDeleted={async () => {
            setOpen(false);
            await forgetThisComputer();
            await onDeleted();
          }}
        />
      )}
    </Card>
  );
}

function DeleteDialog({
  dark,
  profileName,
  isAdmin,
  readTwoFactor,
  deleteAccount,
  onCancel,
  onDeleted,
}: Required<Omit<DeleteAccountPanelProps, "onDeleted">> & {
  onCancel(): void;
  onDeleted(): Promise<void>;
}) {
  const [typedName, setTypedName] = useState("");
  const [credential, setCredential] = useState("");
  const [code, setCode] = useState("");
  const [askedByBox, setAsksCode] = useState(false);
  const [notice, setNotice] = useState("");
  const deleting = useBusyAction(messageOr(UNEXPECTED_TEXT));
  const { busy } = deleting;
  const error = deleting.failure ?? "";
  const twoFactor = useBoxQuery({
    key: ["auth", "2fa", "on"],
    source: readTwoFactor,
    read: () => readTwoFactor().catch(() => false),
  });
  const asksCode = askedByBox || twoFactor.data === true;

  const ready =
    nameConfirmed(typedName, profileName) &&
    credentialValid(isAdmin, credential) &&
    (!asksCode || codeValid(code));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready || busy) return;
    setNotice("");
    await deleting.run(async () => {
      let result: Awaited<ReturnType<typeof deleteAccount>>;
      try {
        result = await deleteAccount({
          confirmName: typedName,
          credential,
          code: asksCode ? code : undefined,
        });
      } finally {
        setCode("");
      }
      if (result.type === "deleted") {
        setCredential("");
        await onDeleted();
        return null;
      }
      if (result.type === "unreachable") return NO_ANSWER_TEXT;
      if (!asksCode && asksForSecondFactor(result.text)) {
        // The box knows better than the status read: ask for the code instead of failing.
        setAsksCode(true);
        setNotice(result.text);
        return null;
      }
      return result.text;
    });
  };

  return (
    <ModalDialog
      isOpen
      onClose={onCancel}
      role="alertdialog"
      title="Eliminar cuenta"
      subtitle="Esta acción es permanente e irreversible"
      icon={<AlertTriangle className="h-5 w-5 text-red-500" aria-hidden />}
      size="sm"
    >
      <form onSubmit={(e) => void submit(e)} className="flex flex-col gap-3">
        <label className="flex flex-col gap-1 text-sm">
          <span>
            Escribe <strong>{profileName}</strong> para confirmar:
          </span>
          <input
            value={typedName}
            autoComplete="off"
            onChange={(e) => setTypedName(e.target.value)}
            className={fieldClass(dark)}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span>{isAdmin ? "Contraseña de admin" : "PIN"}</span>
          <input
            type="password"
            autoComplete="current-password"
            inputMode={isAdmin ? undefined : "numeric"}
            value={credential}
            onChange={(e) => setCredential(e.target.value)}
            className={fieldClass(dark)}
          />
        </label>
        {asksCode && (
          <label className="flex flex-col gap-1 text-sm">
            <span>Código 2FA:</span>
            <input
              autoComplete="one-time-code"
              maxLength={CODE_MAX_LENGTH}
              spellCheck={false}
              value={code}
              onChange={(e) => setCode(e.target.value)}
              className={`${fieldClass(dark)} font-mono`}
            />
          </label>
        )}
        {notice && (
          <p role="status" className="text-sm text-vel-warning">
            {notice}
          </p>
        )}
        <ErrorText>{error}</ErrorText>
        <div className="flex justify-end gap-2">
          <Button onClick={onCancel}>Cancelar</Button>
          <Button kind="danger" type="submit" disabled={!ready || busy}>
            Borrar permanentemente
          </Button>
        </div>
      </form>
    </ModalDialog>
  );
}
