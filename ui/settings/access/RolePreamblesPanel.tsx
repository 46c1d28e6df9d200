// "Modos de conversación": how the assistant speaks to the owner, an employee and a customer of a
// business. Each role's text overrides the box's own; an empty one uses it.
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

export const SAVED_MS = 2_000;
type RoleKey = "owner" | "operator" | "viewer";
const ROLES: RoleKey[] = ["owner", "operator", "viewer"];

const DESCRIPTIONS: Record<RoleKey, string> = {
  owner: "Cómo te trata cuando hablas tú, el dueño. Acceso interno completo.",
  operator: "Cómo trata a un empleado. Enfoque operativo, sin datos sensibles.",
  viewer: "Cómo atiende a un cliente. Solo info pública, sin datos internos.",
};

export const READ_ONLY_NOTE =
  "Solo el administrador puede editar estos modos. Estás viendo la configuración en modo lectura.";

interface Role {
  key: RoleKey;
  label: string;
  default: string;
  override: string;
}

function readRoles(answer: unknown): Role[] | null {
  const roles = (answer as { roles?: unknown } | null)?.roles;
  if (!Array.isArray(roles)) return null;
  return ROLES.map((key) => {
    const found = roles.find((r) => r && typeof r === "object" && (r as Role).key === key) as
      Partial<Role> | undefined;
    return {
      key,
      label: typeof found?.label === "string" ? found.label : key,
      default: typeof found?.default === "string" ? found.default : "",
      override: typeof found?.override === "string" ? found.override : "",
    };
  });
}

export function RolePreamblesPanel({ dark, isAdmin }: ClassicPanelProps) {
  const query = useBoxQuery({
    key: ["settings", "role-preambles"],
    read: async () => {
      const read = readRoles(await keysRequest("settings/role-preambles"));
      if (!read) throw new ReadFailure("");
      return read;
    },
  });
  const roles = query.data ?? null;
  const failed = query.isError;
  const [texts, setTexts] = useState<Record<RoleKey, string>>({
    owner: "",
    operator: "",
    viewer: "",
  });
  const [saved, setSaved] = useMomentFlag(SAVED_MS);
  const saving = useBusyAction(messageOr("Error al guardar"));
  const { busy, failure: error } = saving;
  const muted = mutedClass(dark);

  // A fresh record from the box refills the form.
  useEffect(() => {
    if (!roles) return;
    setTexts({
      owner: roles[0]?.override ?? "",
      operator: roles[1]?.override ?? "",
      viewer: roles[2]?.override ?? "",
    });
  }, [roles]);

  if (failed) {
    return (
      <Card dark={dark} title="Modos de conversación">
        <ErrorText>No se pudieron cargar los modos de conversación</ErrorText>
      </Card>
    );
  }
  if (!roles) return <p className={`text-sm ${muted}`}>Cargando...</p>;

  const changed = roles.some((role) => texts[role.key] !== role.override);
  const save = () =>
    saving.run(async () => {
      const read = readRoles(
        await keysRequest("settings/role-preambles", { method: "PUT", body: texts }),
      );
      if (read) query.setData(() => read);
      setSaved(true);
    });

  return (
    <Card dark={dark} title="Modos de conversación">
      <p className={`mb-3 text-sm ${muted}`}>
        Cómo le habla la IA a cada tipo de persona de tu negocio
      </p>
      {!isAdmin && <p className="mb-3 text-sm text-vel-warning">{READ_ONLY_NOTE}</p>}
      <div className="space-y-4">
        {roles.map((role) => {
          const text = texts[role.key];
          return (
            <div key={role.key} className="space-y-1">
              <div className="flex items-center gap-2">
                <label htmlFor={`preamble-${role.key}`} className="font-medium">
                  {role.label}
                </label>
                <span
                  className={`rounded-full px-2 text-xs ${text === "" ? "bg-slate-500/20" : "bg-accent-light"}`}
                >
                  {text === "" ? "Predeterminado" : "Personalizado"}
                </span>
              </div>
              <p className={`text-sm ${muted}`}>{DESCRIPTIONS[role.key]}</p>
              <textarea
                id={`preamble-${role.key}`}
                className={fieldClass(dark)}
                rows={6}
                placeholder={role.default}
                readOnly={!isAdmin}
                value={text}
                onChange={(e) => setTexts((now) => ({ ...now, [role.key]: e.target.value }))}
              />
              <p className={`text-xs ${muted}`}>
                Usa {"{user_name}"} para el nombre de quien habla.
              </p>
              {text !== "" && isAdmin && (
                <Button onClick={() => setTexts((now) => ({ ...now, [role.key]: "" }))}>
                  Usar predeterminado
                </Button>
              )}
            </div>
          );
        })}
      </div>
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
