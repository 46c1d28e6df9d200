// The classic form of a publication, new or edited: every error under its field at once, nothing
// sent while one stands, and a refused request's message with the box's issues after it.
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import { AgentsApiError } from "../../api";
import {
  checkPublicationForm,
  failureLine,
  type FormErrors,
  type PublicationFields,
  type PublicationForm as FormValues,
} from "../rules";

export const field = "w-full rounded border px-2 py-1 text-sm";
export const button = "rounded border px-3 py-1 text-sm disabled:opacity-50";

export const failureOf = (failure: unknown) =>
  failure instanceof AgentsApiError
    ? failureLine(failure.message, failure.issues)
    : failure instanceof Error
      ? failure.message
      : String(failure);

export interface PublicationFormProps {
  first: FormValues;
  tools: string[];
  submitLabel: string;
  onSubmit(fields: PublicationFields): Promise<void>;
}

function Field({
  id,
  label,
  help,
  error,
  children,
}: {
  id: string;
  label: string;
  help?: string;
  error?: string;
  children: React.ReactNode;
}) {
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium">
        {label}
      </label>
      {children}
      {help && <p className="text-xs opacity-70">{help}</p>}
      {error && (
        <p id={`${id}-error`} className="text-xs text-red-700">
          {error}
        </p>
      )}
    </div>
  );
}

export function PublicationForm({ first, tools, submitLabel, onSubmit }: PublicationFormProps) {
  const [form, setForm] = useState(first);
  const [errors, setErrors] = useState<FormErrors>({});
  const submitting = useBusyAction(failureOf);
  const { busy } = submitting;
  const failure = submitting.failure ?? "";
  const set = (change: Partial<FormValues>) => setForm((now) => ({ ...now, ...change }));
  const toggle = (tool: string) =>
    set({
      tools: form.tools.includes(tool)
        ? form.tools.filter((t) => t !== tool)
        : [...form.tools, tool],
    });

  const submit = async () => {
    const checked = checkPublicationForm(form);
    if (!checked.ok) {
      submitting.setFailure(null);
      setErrors(checked.errors);
      return;
    }
    setErrors({});
    await submitting.run(() => onSubmit(checked.fields));
  };

  const described = (id: string, error?: string) =>
    error ? { "aria-invalid": true, "aria-describedby": `${id}-error` } : {};

  return (
    <form
      className="space-y-3"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <Field
        id="pub-slug"
        label="Dirección (slug)"
        help="Formará la URL pública: /api/v1/public/agents/<slug>/chat"
        error={errors.slug}
      >
        <input
          id="pub-slug"
          className={field}
          value={form.slug}
          onChange={(e) => set({ slug: e.target.value })}
          {...described("pub-slug", errors.slug)}
        />
      </Field>
      <Field
        id="pub-origins"
        label="Orígenes permitidos (uno por línea)"
        help="Sitios que pueden usar el widget, p. ej. https://tienda.example.com. Vacío = solo con llave desde servidores (sin navegador). * = cualquiera."
        error={errors.origins}
      >
        <textarea
          id="pub-origins"
          className={field}
          rows={3}
          value={form.origins}
          onChange={(e) => set({ origins: e.target.value })}
          {...described("pub-origins", errors.origins)}
        />
      </Field>
      <fieldset className="space-y-1">
        <legend className="text-sm font-medium">Herramientas que puede usar con visitantes</legend>
        {tools.length === 0 ? (
          <p className="text-sm opacity-70">Ninguna herramienta está marcada como publicable.</p>
        ) : (
          <div className="flex flex-wrap gap-2">
            {tools.map((tool) => (
              <button
                key={tool}
                type="button"
                aria-pressed={form.tools.includes(tool)}
                className={`${button} ${form.tools.includes(tool) ? "bg-blue-600 text-white" : ""}`}
                onClick={() => toggle(tool)}
              >
                {tool}
              </button>
            ))}
          </div>
        )}
        <p className="text-xs opacity-70">
          Solo aparecen las declaradas publicables en el código; las que leen tus datos nunca.
        </p>
      </fieldset>
      <div className="grid grid-cols-2 gap-3">
        <Field id="pub-rate" label="Mensajes por minuto (por llave y por IP)" error={errors.rate}>
          <input
            id="pub-rate"
            className={field}
            inputMode="numeric"
            value={form.rate}
            onChange={(e) => set({ rate: e.target.value })}
            {...described("pub-rate", errors.rate)}
          />
        </Field>
        <Field id="pub-daily" label="Tope de mensajes por día" error={errors.daily}>
          <input
            id="pub-daily"
            className={field}
            inputMode="numeric"
            value={form.daily}
            onChange={(e) => set({ daily: e.target.value })}
            {...described("pub-daily", errors.daily)}
          />
        </Field>
      </div>
      {failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
      <button type="submit" className={button} disabled={busy}>
        {submitLabel}
      </button>
    </form>
  );
}
