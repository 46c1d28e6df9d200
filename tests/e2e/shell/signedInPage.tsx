// A stand-in for the main window's screens in the end-to-end specs: the real providers (sign-in
// state, the assistant's configuration, the notifications socket) and the real notification views,
// under a bare password form. The product's sign-in screens are built elsewhere; this page only
// gives the specs something to type into and to read.
import { useState } from "react";
import type { FormEvent } from "react";
import { createRoot } from "react-dom/client";
import {
  AssistantConfigProvider,
  useAssistantConfig,
  useAuth,
  type UseAuth,
} from "../../../ui/shell/client";
import {
  NotificationPanel,
  NotificationProvider,
  NotificationToast,
  useNotifications,
  type NotificationMessage,
  type PanelNotification,
} from "../../../ui/shell/notifications";
import { connectDesktopIdentity } from "../../../ui/app/desktop";

function SignIn({ auth }: { auth: UseAuth }) {
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError("");
    try {
      await auth.loginAdmin(password);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setPassword("");
    }
  };
  return (
    <form onSubmit={(event) => void submit(event)}>
      <label>
        Contraseña
        <input
          type="password"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
      </label>
      <button type="submit">Entrar</button>
      {error && <p role="alert">{error}</p>}
    </form>
  );
}

const withId = (message: NotificationMessage): message is PanelNotification =>
  message.id !== undefined;

function SignedIn({ auth }: { auth: UseAuth }) {
  const { config, loading } = useAssistantConfig();
  const [items, setItems] = useState<PanelNotification[]>([]);
  const [toasts, setToasts] = useState<NotificationMessage[]>([]);
  const { status } = useNotifications((message) => {
    setToasts((shown) => [...shown, message]);
    if (withId(message)) setItems((list) => [message, ...list]);
  });
  const markRead = (id: string | number) =>
    setItems((list) =>
      list.map((item) => (item.id === id ? { ...item, read_at: new Date().toISOString() } : item)),
    );
  return (
    <main>
      <p data-testid="profile">{auth.profile?.name}</p>
      <p data-testid="personality">{loading ? "" : config.personality}</p>
      <p data-testid="socket-status">{status}</p>
      <section aria-label="Avisos">
        {toasts.map((toast, at) => (
          <NotificationToast
            key={`${String(toast.id)}-${at}`}
            notification={toast}
            onDismiss={() => setToasts((shown) => shown.filter((other) => other !== toast))}
            onMarkRead={markRead}
            // Long enough that a toast never leaves before the test has read it.
            autoDismissMs={120_000}
          />
        ))}
      </section>
      <NotificationPanel notifications={items} onClose={() => undefined} onMarkRead={markRead} />
    </main>
  );
}

function Harness() {
  const auth = useAuth();
  if (auth.isLoading) return <p>Cargando…</p>;
  if (auth.connectionError) return <p role="alert">Sin conexión con la caja</p>;
  if (!auth.isAuthenticated) return <SignIn auth={auth} />;
  return (
    <AssistantConfigProvider>
      <NotificationProvider profileId={auth.activeUserId}>
        <SignedIn auth={auth} />
      </NotificationProvider>
    </AssistantConfigProvider>
  );
}

/** Starts the page as the entry does, then shows the harness in a root of its own. */
export function mount(): void {
  connectDesktopIdentity();
  const container = document.createElement("div");
  container.id = "harness";
  document.body.append(container);
  createRoot(container).render(<Harness />);
}
