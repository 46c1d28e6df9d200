// The business set-up wizard's steps and calls, apart from the screen: the number is created once,
// its business data written to it, and the linking stream held in one slot that leaving ends.
import type { Reply } from "../api";
import type { ClassicWhatsApp } from "../whatsapp/api";
import { CREATE_PATH, createdId, numberPath, refusal, TEMPLATES_PATH } from "../whatsapp/api";
import { qrPath, type StreamSlot } from "../whatsapp/eventStream";
import { digitsOf } from "../whatsapp/model";
import {
  hoursJson,
  readTemplates,
  replyPreview,
  startingHours,
  type DayHours,
  type DayKey,
  type Template,
  type WeekHours,
} from "./model";

export const STEPS = ["intro", "vertical", "name", "hours", "topics", "connect", "done"] as const;
export type Step = (typeof STEPS)[number];

export const COMPLETE_PATH = "integrations/whatsapp/setup/complete";

export interface SetupState {
  step: Step;
  templates: Template[];
  template: Template | null;
  name: string;
  hours: WeekHours;
  topics: string[];
  consentRisk: boolean;
  consentBusiness: boolean;
  /** The create call is running: a second press would make a second number. */
  creating: boolean;
  error: string | null;
  numberId: string | null;
  qr: string | null;
  expired: boolean;
  /** The business data could not be written to the new number. */
  configFailed: boolean;
  savingConfig: boolean;
  testPhone: string;
  testState: "idle" | "sending" | "sent" | "failed";
  testError: string | null;
}

export interface SetupDeps {
  call: ClassicWhatsApp["call"];
  slot: StreamSlot;
  zone(): string;
  onComplete(): void;
  onChange(state: SetupState): void;
}

export const initialSetup = (): SetupState => ({
  step: "intro",
  templates: [],
  template: null,
  name: "",
  hours: startingHours(),
  topics: [],
  consentRisk: false,
  consentBusiness: false,
  creating: false,
  error: null,
  numberId: null,
  qr: null,
  expired: false,
  configFailed: false,
  savingConfig: false,
  testPhone: "",
  testState: "idle",
  testError: null,
});

const previous: Partial<Record<Step, Step>> = {
  vertical: "intro",
  name: "vertical",
  hours: "name",
  topics: "hours",
  connect: "topics",
};

export class SetupFlow {
  private state = initialSetup();
  private completed = false;
  private left = false;

  constructor(private readonly deps: SetupDeps) {}

  get current(): SetupState {
    return this.state;
  }

  private set(change: Partial<SetupState>) {
    if (this.left) return;
    this.state = { ...this.state, ...change };
    this.deps.onChange(this.state);
  }

  async loadTemplates(): Promise<void> {
    const reply = await this.deps.call(TEMPLATES_PATH);
    this.set({ templates: reply.ok ? readTemplates(reply.body) : [] });
  }

  begin() {
    this.set({ step: "vertical" });
  }

  back() {
    const to = previous[this.state.step];
    if (to && this.state.numberId === null) this.set({ step: to, error: null });
  }

  choose(template: Template) {
    this.set({ template, topics: [...template.topics], step: "name" });
  }

  edit(
    change: Partial<Pick<SetupState, "name" | "consentRisk" | "consentBusiness" | "testPhone">>,
  ) {
    this.set(change);
  }

  /** "Continuar" on the name, hours and topics steps. */
  next() {
    const { step } = this.state;
    if (step === "name" && this.state.name.trim() !== "") this.set({ step: "hours" });
    else if (step === "hours") this.set({ step: "topics" });
    else if (step === "topics" && this.state.topics.length > 0) this.set({ step: "connect" });
  }

  setDay(day: DayKey, change: Partial<DayHours>) {
    this.set({ hours: { ...this.state.hours, [day]: { ...this.state.hours[day], ...change } } });
  }

  dropTopic(topic: string) {
    this.set({ topics: this.state.topics.filter((t) => t !== topic) });
  }

  /** The out-of-scope reply as the name step shows it, which is also what the number keeps. */
  get reply(): string {
    return replyPreview(this.state.template, this.state.name);
  }

  get canConnect(): boolean {
    const s = this.state;
    return s.consentRisk && s.consentBusiness && !s.creating && s.numberId === null;
  }

  async connect(): Promise<void> {
    if (!this.canConnect) return;
    const name = this.state.name.trim();
    this.set({ creating: true, error: null });
    const reply = await this.deps.call(CREATE_PATH, {
      body: {
        name: name || "WhatsApp",
        business_name: name || undefined,
        vertical_id: this.state.template?.id,
        consent_baileys_risk: this.state.consentRisk,
        consent_business_personal: this.state.consentBusiness,
      },
    });
    const id = reply.ok ? createdId(reply.body) : null;
    if (id === null) {
      this.set({ creating: false, error: createFailure(reply) });
      return;
    }
    this.set({ numberId: id });
    await this.writeConfig();
    this.set({ creating: false });
    this.watch();
  }

  private configBody() {
    const name = this.state.name.trim();
    return {
      business_name: name || undefined,
      scoped_topics: this.state.topics.map((t) => ({ name: t })),
      business_hours_json: hoursJson(this.state.hours, this.deps.zone()),
      scope_violation_reply: this.reply,
    };
  }

  private async writeConfig(): Promise<void> {
    const id = this.state.numberId;
    if (id === null) return;
    this.set({ savingConfig: true });
    const reply = await this.deps.call(numberPath(id, "config"), {
      method: "PUT",
      body: this.configBody(),
    });
    this.set({ savingConfig: false, configFailed: !reply.ok });
  }

  /** "Reintentar" under the done step's warning. */
  retryConfig(): Promise<void> {
    return this.state.savingConfig ? Promise.resolve() : this.writeConfig();
  }

  private watch() {
    const id = this.state.numberId;
    if (id === null || this.left) return;
    this.deps.slot.start(qrPath(id), ({ event, data }) => {
      if (event === "qr" && typeof data.qr === "string") this.set({ qr: data.qr, expired: false });
      if (event === "connected") {
        this.deps.slot.stop();
        this.set({ step: "done" });
      }
      if (event === "timeout") this.set({ expired: true });
    });
  }

  /** "Reintentar" after an expired code: the box makes a new one on a fresh stream. */
  async retryQr(): Promise<void> {
    const id = this.state.numberId;
    if (id === null || !this.state.expired) return;
    this.set({ expired: false });
    await this.deps.call(numberPath(id, "qr-reconnect"), { method: "POST" });
    this.watch();
  }

  async sendTest(): Promise<void> {
    const id = this.state.numberId;
    const to = digitsOf(this.state.testPhone);
    if (id === null || to === "" || this.state.testState === "sending") return;
    this.set({ testState: "sending", testError: null });
    const reply = await this.deps.call(numberPath(id, "test"), { body: { to } });
    this.set(
      reply.ok
        ? { testState: "sent" }
        : {
            testState: "failed",
            testError: refusal(reply, "No se pudo enviar el mensaje de prueba."),
          },
    );
  }

  /** "Ahora no" and "Finalizar": the box is told, whatever it answers, and the set-up ends once. */
  async complete(): Promise<void> {
    if (this.completed) return;
    this.completed = true;
    this.deps.slot.stop();
    await this.deps.call(COMPLETE_PATH, { method: "POST" });
    this.deps.onComplete();
  }

  /** The wizard is on the screen (again, after a development remount). */
  arrive() {
    this.left = false;
  }

  /** The wizard left the screen. */
  leave() {
    this.left = true;
    this.deps.slot.stop();
  }
}

function createFailure(reply: Reply): string {
  if (reply.ok) return "Error al conectar";
  return reply.status > 0 ? refusal(reply, "No se pudo crear la integración") : "Error al conectar";
}
