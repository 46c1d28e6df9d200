// "Acceso a archivos": which business files each role may receive through the chat: its own, the
// folders and types the owner picks, or none.
import { useEffect, useState } from "react";
import {
  Button,
  Card,
  ErrorText,
  fieldClass,
  messageOr,
  mutedClass,
  ReadFailure,
  useBoxQuery,
  useBusyAction,
  useMomentFlag,
} from "../../shell/kit";
import type { ClassicPanelProps } from "../types";
import { keysRequest } from "./api";
import { scopeChanged, typedFolder, withFolder, type FileMode, type FileScope } from "./folders";
import { READ_ONLY_NOTE, SAVED_MS } from "./RolePreamblesPanel";

const MODES: { mode: FileMode; label: string; hint: string }[] = [
  { mode: "own_only", label: "Solo los suyos", hint: "Solo los archivos que él mismo subió." },
  {
    mode: "allowlist",
    label: "Carpetas que yo elija",
    hint: "Solo las carpetas y tipos que marques abajo.",
  },
  { mode: "none", label: "Ninguno", hint: "No puede recibir archivos." },
];

const DESCRIPTIONS: Record<string, string> = {
  viewer: "Qué archivos del negocio puede pedirte un cliente por el chat.",
  operator: "Qué archivos del negocio puede pedirte un empleado por el chat.",
};

interface RoleAccess {
  key: string;
  label: string;
  scope: FileScope & Record<string, unknown>;
}

interface Access {
  roles: RoleAccess[];
  folders: string[];
  types: { key: string; label: string }[];
}

const strings = (v: unknown) =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];

function readAccess(answer: unknown): Access | null {
  const raw = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : null;
  if (!raw || !Array.isArray(raw.roles)) return null;
  const roles = raw.roles
    .filter((r): r is Record<string, unknown> => !!r && typeof r === "object")
    .filter((r) => typeof r.key === "string")
    .map((r) => {
      const scope = (
        r.file_scope && typeof r.file_scope === "object" ? r.file_scope : {}
      ) as Record<string, unknown>;
      const mode = MODES.some((m) => m.mode === scope.mode) ? (scope.mode as FileMode) : "none";
      return {
        key: String(r.key),
        label: typeof r.label === "string" ? r.label : String(r.key),
        scope: {
          ...scope,
          mode,
          include_own: scope.include_own === true,
          folders: strings(scope.folders),
          types: strings(scope.types),
        },
      };
    });
  const types = (Array.isArray(raw.available_types) ? raw.available_types : [])
    .filter(
      (t): t is Record<string, unknown> =>
        !!t && typeof t === "object" && typeof t.key === "string",
    )
    .map((t) => ({
      key: String(t.key),
      label: typeof t.label === "string" ? t.label : String(t.key),
    }));
  return {
    roles,
    folders: strings(raw.available_folders).reduce<string[]>((all, f) => withFolder(all, f), []),
    types,
  };
}

function Chip({
  on,
  label,
  onClick,
  disabled,
}: {
  on: boolean;
  label: string;
  onClick(): void;
  disabled: boolean;
}) {
  return (
    <button
      type="button"
      aria-pressed={on}
      disabled={disabled}
      onClick={onClick}
      className={`rounded-full border px-3 py-1 text-sm ${on ? "border-accent bg-accent-light" : "border-current/20"}`}
    >
      {on ? "✓ " : ""}
      {label}
    </button>
  );
}

export function FileAccessPanel({ dark, isAdmin }: ClassicPanelProps) {
  const query = useBoxQuery({
    key: ["settings", "file-access"],
    read: async () => {
      const read = readAccess(await keysRequest("settings/file-access"));
      if (!read) throw new ReadFailure("");
      return read;
    },
  });
  const stored = query.data ?? null;
  const failed = query.isError;
  const [edit, setEdit] = useState<Access | null>(null);
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [refused, setRefused] = useState<string | null>(null);
  const [saved, setSaved] = useMomentFlag(SAVED_MS);
  const saving = useBusyAction(messageOr("Error al guardar"));
  const { busy, failure: error } = saving;
  const muted = mutedClass(dark);

  // A fresh record from the box refills the form.
  useEffect(() => setEdit(stored), [stored]);

  if (failed) {
    return (
      <Card dark={dark} title="Acceso a archivos">
        <ErrorText>No se pudo cargar el acceso a archivos</ErrorText>
      </Card>
    );
  }
  if (!stored || !edit) return <p className={`text-sm ${muted}`}>Cargando...</p>;

  const setScope = (key: string, change: (scope: FileScope) => Partial<FileScope>) =>
    setEdit((now) =>
      now
        ? {
            ...now,
            roles: now.roles.map((r) =>
              r.key === key ? { ...r, scope: { ...r.scope, ...change(r.scope) } } : r,
            ),
          }
        : now,
    );
  const toggle = (list: string[], value: string) =>
    list.includes(value) ? list.filter((x) => x !== value) : [...list, value];

  const addFolder = (key: string) => {
    const result = typedFolder(typed[key] ?? "");
    if (result.type === "refused") {
      setRefused("Esa carpeta no es válida: escribe una ruta dentro de los archivos del negocio.");
      return;
    }
    setRefused(null);
    setTyped((now) => ({ ...now, [key]: "" }));
    if (result.type === "empty") return;
    setEdit((now) => (now ? { ...now, folders: withFolder(now.folders, result.folder) } : now));
    setScope(key, (scope) => ({ folders: withFolder(scope.folders, result.folder) }));
  };

  const changed = edit.roles.some((role) => {
    const before = stored.roles.find((r) => r.key === role.key);
    return !before || scopeChanged(before.scope, role.scope);
  });

  const save = async () => {
    await saving.run(async () => {
      const body = { roles: Object.fromEntries(edit.roles.map((r) => [r.key, r.scope])) };
      const read = readAccess(await keysRequest("settings/file-access", { method: "PUT", body }));
      if (read) query.setData(() => read);
      setSaved(true);
    });
  };

  return (
    <Card dark={dark} title="Acceso a archivos">
      <p className={`mb-3 text-sm ${muted}`}>
        Qué archivos del negocio puede recibir cada rol por el chat
      </p>
      {!isAdmin && <p className="mb-3 text-sm text-vel-warning">{READ_ONLY_NOTE}</p>}
      <div className="space-y-5">
        {edit.roles.map((role) => (
          <fieldset key={role.key} className="space-y-2" aria-label={role.label}>
            <legend className="font-medium">{role.label}</legend>
            {DESCRIPTIONS[role.key] && (
              <p className={`text-sm ${muted}`}>{DESCRIPTIONS[role.key]}</p>
            )}
            {MODES.map((m) => (
              <label key={m.mode} className="flex items-start gap-2 text-sm">
                <input
                  type="radio"
                  className="mt-1"
                  name={`mode-${role.key}`}
                  checked={role.scope.mode === m.mode}
                  disabled={!isAdmin}
                  onChange={() => setScope(role.key, () => ({ mode: m.mode }))}
                />
                <span>
                  <span className="font-medium">{m.label}</span>{" "}
                  <span className={muted}>{m.hint}</span>
                </span>
              </label>
            ))}
            {role.scope.mode === "allowlist" && (
              <div className="space-y-2 pl-6">
                <p className="text-sm font-medium">Carpetas visibles</p>
                {edit.folders.length === 0 && (
                  <p className={`text-sm ${muted}`}>Aún no tienes carpetas. Añade una abajo.</p>
                )}
                <div className="flex flex-wrap gap-2">
                  {edit.folders.map((folder) => (
                    <Chip
                      key={folder}
                      label={`${folder}/`}
                      on={role.scope.folders.includes(folder)}
                      disabled={!isAdmin}
                      onClick={() =>
                        setScope(role.key, (s) => ({ folders: toggle(s.folders, folder) }))
                      }
                    />
                  ))}
                </div>
                {isAdmin && (
                  <div className="flex gap-2">
                    <input
                      className={fieldClass(dark)}
                      aria-label={`Nueva carpeta para ${role.label}`}
                      placeholder="nueva carpeta (ej. catalogo)"
                      value={typed[role.key] ?? ""}
                      onChange={(e) => setTyped((now) => ({ ...now, [role.key]: e.target.value }))}
                      onKeyDown={(e) => {
                        if (e.key === "Enter") {
                          e.preventDefault();
                          addFolder(role.key);
                        }
                      }}
                    />
                    <Button onClick={() => addFolder(role.key)}>Añadir</Button>
                  </div>
                )}
                <p className="text-sm font-medium">
                  Tipos permitidos <span className={muted}>(ninguno = todos)</span>
                </p>
                <div className="flex flex-wrap gap-2">
                  {edit.types.map((type) => (
                    <Chip
                      key={type.key}
                      label={type.label}
                      on={role.scope.types.includes(type.key)}
                      disabled={!isAdmin}
                      onClick={() =>
                        setScope(role.key, (s) => ({ types: toggle(s.types, type.key) }))
                      }
                    />
                  ))}
                </div>
                <label className="flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={role.scope.include_own}
                    disabled={!isAdmin}
                    onChange={(e) => setScope(role.key, () => ({ include_own: e.target.checked }))}
                  />
                  Además, sus propios archivos subidos
                </label>
              </div>
            )}
          </fieldset>
        ))}
      </div>
      <ErrorText>{refused}</ErrorText>
      {isAdmin && (
        <div className="mt-4 flex items-center gap-3">
          <Button kind="primary" disabled={!changed || busy} onClick={() => void save()}>
            Guardar
          </Button>
          {saved && <span className="text-sm text-vel-success">Guardado</span>}
        </div>
      )}
      <ErrorText>{error}</ErrorText>
    </Card>
  );
}
