import { Lock, Trash2, UserPlus } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import type { Profile } from "../../shell/client";
import {
  Button,
  Card,
  ErrorText,
  fieldClass,
  messageOr,
  mutedClass,
  useBusyAction,
} from "../../shell/kit";
import { SWITCH_NEEDS_2FA_TEXT } from "../../shell/login";
import {
  GENDER_CHOICES,
  PERMISSIONS,
  accessLine,
  additionalUsersText,
  newUserProblem,
  permissionsOf,
  togglePermission,
  type Permission,
} from "../profiles";
import { navigateTo } from "../../platform";
import type { ClassicPanelProps } from "../types";
import { DeleteAccountPanel } from "./DeleteAccountPanel";
import { confirmText } from "../../shell/asks";

const message = (error: unknown, fallback: string) =>
  error instanceof Error && error.message !== "" ? error.message : fallback;

const asksSecondFactor = (reply: unknown) =>
  typeof reply === "object" &&
  reply !== null &&
  (reply as { requires_2fa?: unknown }).requires_2fa === true;

/** Where the page goes once the account is gone, a moment after the settings closed. */
export const AFTER_DELETION_MS = 50;

/** The household's or business's profiles, the form of address, and the account's deletion. */
export function ProfilesPanel({ auth, dark, isAdmin, onClose }: ClassicPanelProps) {
  const [all, setAll] = useState<Profile[]>([]);
  const [error, setError] = useState("");
  const [gender, setGender] = useState(auth.profile?.gender ?? "n");
  const [pending, setPending] = useState<Record<string, Permission[]>>({});
  const [switching, setSwitching] = useState<Profile | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const { getAllProfiles } = auth;
  const reload = useCallback(async () => {
    if (!isAdmin) return;
    const list = await getAllProfiles();
    if (alive.current) setAll(list);
  }, [getAllProfiles, isAdmin]);
  useEffect(() => {
    void reload();
  }, [reload]);

  // Administrators see every profile with its permissions; others, or an empty answer, the
  // public list without them.
  const profiles = isAdmin && all.length > 0 ? all : auth.profiles;
  const withPermissions = isAdmin && all.length > 0;
  const others = profiles.filter((p) => p.role !== "admin").length;

  const chooseGender = async (value: string) => {
    const before = gender;
    setGender(value);
    try {
      await auth.updateMyGender(value);
    } catch {
      if (alive.current) setGender(before);
    }
  };

  const toggle = async (profile: Profile, permission: Permission) => {
    const now = pending[profile.id] ?? permissionsOf(profile);
    const next = togglePermission(now, permission);
    setPending((all) => ({ ...all, [profile.id]: next }));
    try {
      await auth.updatePermissions(profile.id, next);
      await reload();
    } catch (failure) {
      // The toggle goes back to the box's list, and says why.
      if (alive.current) setError(message(failure, "Error al actualizar permisos"));
    }
    if (alive.current) {
      setPending((all) =>
        Object.fromEntries(Object.entries(all).filter(([id]) => id !== profile.id)),
      );
    }
  };

  const remove = async (profile: Profile) => {
    const text = `¿Eliminar a ${profile.name}? Esta acción no se puede deshacer.`;
    if (!(await confirmText(text, "Eliminar"))) return;
    setError("");
    try {
      await auth.deleteProfile(profile.id);
      await reload();
    } catch (failure) {
      if (alive.current) setError(message(failure, "Error al eliminar"));
    }
  };

  const { useCase, workspace } = auth;
  const workspaceName = typeof workspace?.name === "string" ? workspace.name : "";
  const placeCard = (useCase === "business" || useCase === "home") && workspaceName !== "";

  return (
    <div className="flex flex-col gap-5">
      {placeCard && (
        <Card dark={dark}>
          <p className={`text-xs uppercase tracking-wide ${mutedClass(dark)}`}>
            {useCase === "business" ? "Negocio" : "Hogar"}
          </p>
          <p className="text-lg font-semibold">{workspaceName}</p>
        </Card>
      )}

      <Card dark={dark} title="Cómo me habla">
        <div role="radiogroup" aria-label="Cómo me habla" className="flex flex-wrap gap-2">
          {GENDER_CHOICES.map(([value, label]) => (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={gender === value}
              onClick={() => void chooseGender(value)}
              className={`rounded-lg border px-3 py-1.5 text-sm ${
                gender === value ? "border-accent bg-accent text-white" : "border-current/20"
              }`}
            >
              {label}
            </button>
          ))}
        </div>
      </Card>

      <Card
        dark={dark}
        title="Usuarios"
        aside={<span className={`text-sm ${mutedClass(dark)}`}>{additionalUsersText(others)}</span>}
      >
        <ul className="flex flex-col gap-2">
          {profiles.map((profile) => {
            const current = profile.id === auth.profile?.id;
            const admin = profile.role === "admin";
            const isProtected = profile.is_protected === true;
            const granted = pending[profile.id] ?? permissionsOf(profile);
            return (
              <li
                key={profile.id}
                className={`flex flex-wrap items-center gap-3 rounded-xl border p-3 ${dark ? "border-white/10" : "border-slate-200"}`}
              >
                <button
                  type="button"
                  disabled={current}
                  onClick={() => setSwitching(profile)}
                  title={current ? undefined : `Cambiar a ${profile.name}`}
                  className="flex min-w-[min(11rem,100%)] flex-1 items-center gap-3 text-left"
                >
                  <span
                    aria-hidden
                    className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-accent font-semibold text-white"
                  >
                    {profile.name.slice(0, 1).toUpperCase()}
                  </span>
                  <span className="min-w-0">
                    <span className="flex flex-wrap items-center gap-1.5 font-medium">
                      {profile.name}
                      {admin && <Badge t="Admin" />}
                      {isProtected && <Badge t="Base" />}
                      {current && <Badge t="Activo" />}
                    </span>
                    <span className={`block text-xs ${mutedClass(dark)}`}>
                      {accessLine(profile)}
                    </span>
                  </span>
                </button>
                {isAdmin && withPermissions && !admin && (
                  <div
                    className="flex gap-1"
                    role="group"
                    aria-label={`Permisos de ${profile.name}`}
                  >
                    {PERMISSIONS.map(([permission, label]) => {
                      const on = granted.includes(permission);
                      return (
                        <button
                          key={permission}
                          type="button"
                          aria-pressed={on}
                          title={on ? `Quitar: ${label}` : `Dar: ${label}`}
                          onClick={() => void toggle(profile, permission)}
                          className={`rounded-md px-2 py-1 text-xs ${on ? "bg-emerald-600 text-white" : "border border-current/20 opacity-70"}`}
                        >
                          {label}
                        </button>
                      );
                    })}
                  </div>
                )}
                {isAdmin && !admin && isProtected && (
                  <span title="Perfil base del negocio — no se puede eliminar">
                    <Lock
                      className="h-4 w-4 opacity-60"
                      aria-label="Perfil base del negocio — no se puede eliminar"
                    />
                  </span>
                )}
                {isAdmin && !admin && !isProtected && (
                  <button
                    type="button"
                    onClick={() => void remove(profile)}
                    aria-label={`Eliminar a ${profile.name}`}
                    className="rounded-md p-1.5 text-vel-danger hover:bg-red-500/10"
                  >
                    <Trash2 className="h-4 w-4" aria-hidden />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
        <ErrorText>{error}</ErrorText>
        {switching && (
          <SwitchField
            key={switching.id}
            dark={dark}
            profile={switching}
            onCancel={() => setSwitching(null)}
            onSwitch={async (secret) => {
              const reply =
                switching.role === "admin"
                  ? await auth.loginAdmin(secret)
                  : await auth.loginPin(switching.id, secret);
              if (asksSecondFactor(reply)) return SWITCH_NEEDS_2FA_TEXT;
              onClose();
              return null;
            }}
          />
        )}
      </Card>

      {isAdmin && <AddUserForm dark={dark} auth={auth} onCreated={reload} />}

      <DeleteAccountPanel
        dark={dark}
        profileName={auth.profile?.name ?? ""}
        isAdmin={auth.profile?.role !== "user"}
        onDeleted={async () => {
          await auth.logout();
          onClose();
          window.setTimeout(() => navigateTo("/"), AFTER_DELETION_MS);
        }}
      />
    </div>
  );
}

function Badge({ t }: { t: string }) {
  return (
    <span className="rounded-full bg-accent-light px-2 py-0.5 text-[11px] font-semibold text-accent">
      {t}
    </span>
  );
}

function SwitchField({
  dark,
  profile,
  onCancel,
  onSwitch,
}: {
  dark: boolean;
  profile: Profile;
  onCancel(): void;
  /** Gives a text to show instead of switching, or null once switched. */
  onSwitch(secret: string): Promise<string | null>;
}) {
  const [secret, setSecret] = useState("");
  const switching = useBusyAction(messageOr("Error al cambiar de perfil"));
  const { busy } = switching;
  const label = profile.role === "admin" ? "Contraseña Administrador" : "PIN de Acceso";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || secret === "") return;
    void switching.run(async () => {
      // The secret goes from the field after each attempt, whatever its outcome.
      try {
        return await onSwitch(secret);
      } finally {
        setSecret("");
      }
    });
  };

  return (
    <form onSubmit={submit} className="mt-3 flex flex-col gap-2">
      <label className="flex flex-col gap-1 text-sm">
        <span>{label}</span>
        <input
          type="password"
          autoComplete="off"
          inputMode={profile.role === "admin" ? undefined : "numeric"}
          autoFocus
          value={secret}
          onChange={(e) => setSecret(e.target.value)}
          className={fieldClass(dark)}
        />
      </label>
      <ErrorText>{switching.failure}</ErrorText>
      <div className="flex gap-2">
        <Button kind="primary" type="submit" disabled={busy || secret === ""}>
          Cambiar a {profile.name}
        </Button>
        <Button onClick={onCancel}>Cancelar</Button>
      </div>
    </form>
  );
}

function AddUserForm({
  dark,
  auth,
  onCreated,
}: {
  dark: boolean;
  auth: ClassicPanelProps["auth"];
  onCreated(): Promise<void>;
}) {
  const [name, setName] = useState("");
  const [pin, setPin] = useState("");
  const [gender, setGender] = useState("n");
  const [permissions, setPermissions] = useState<Permission[]>(["chat"]);
  const creating = useBusyAction(messageOr("Error al crear usuario"));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = newUserProblem({ name, pin, permissions });
    if (problem) {
      creating.setFailure(problem);
      return;
    }
    void creating.run(async () => {
      await auth.createProfile(name.trim(), pin, permissions, "", gender);
      setName("");
      setPin("");
      setGender("n");
      setPermissions(["chat"]);
      await onCreated();
    });
  };

  return (
    <Card dark={dark} title="Añadir usuario">
      <form onSubmit={submit} className="flex flex-col gap-3" noValidate>
        <label className="flex flex-col gap-1 text-sm">
          <span>Nombre</span>
          <input
            value={name}
            onChange={(e) => setName(e.target.value)}
            className={fieldClass(dark)}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span>PIN (4–6 dígitos)</span>
          <input
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            value={pin}
            onChange={(e) => setPin(e.target.value.replace(/\D/g, "").slice(0, 6))}
            className={fieldClass(dark)}
          />
        </label>
        <fieldset className="flex flex-col gap-1 text-sm">
          <legend>La IA se dirigirá a esta persona…</legend>
          <div className="flex flex-wrap gap-3">
            {GENDER_CHOICES.map(([value, label]) => (
              <label key={value} className="flex items-center gap-1.5">
                <input
                  type="radio"
                  name="new-user-gender"
                  checked={gender === value}
                  onChange={() => setGender(value)}
                />
                {label}
              </label>
            ))}
          </div>
        </fieldset>
        <fieldset className="flex flex-col gap-1 text-sm">
          <legend>Permisos</legend>
          <div className="flex flex-wrap gap-3">
            {PERMISSIONS.map(([permission, label]) => (
              <label key={permission} className="flex items-center gap-1.5">
                <input
                  type="checkbox"
                  checked={permissions.includes(permission)}
                  onChange={() => setPermissions((now) => togglePermission(now, permission))}
                />
                {label}
              </label>
            ))}
          </div>
        </fieldset>
        <ErrorText>{creating.failure}</ErrorText>
        <div>
          <Button kind="primary" type="submit" disabled={creating.busy}>
            <UserPlus className="h-4 w-4" aria-hidden />
            Crear usuario
          </Button>
        </div>
      </form>
    </Card>
  );
}
