// `npm run fakebox`: the fake box by hand, with its demo profiles (Ana: password "admin123" or PIN
// "1111"; Luis: PIN "1234"; Sofía: PIN "2222", then code "123456"). A welcome notification follows each new socket, then one a minute;
// three pending items and two missed messages wait. Ana's calendar and "Mis cosas" hold a few
// things, and a minute after the start the box notes something for her and announces it. Beside it
// the fake pairing service (port FAKEPAIRING_PORT, 8766 by default) redeems the demo code
// VLM1-DEMO-2024; FAKEBOX_OFFLINE=1 starts the box's API switched off (POST /__fake/online
// switches it on); FAKEBOX_NCE_DEMO=1 runs one 40 s nightly run a minute after the first socket
// opens, which POST nce/stop ends. The beach video is made once with GStreamer's gst-launch-1.0
// (build/fakebox/ keeps it); without the tool the stage says it cannot play it.
import { fileURLToPath } from "node:url";
import { demoVideo } from "./demoVideo";
import { fillScreen, installFillRoute, parseFills } from "./fill";
import { startNightlyRun } from "./nightlyRun";
import { DEMO_CODE, demoClaimAnswer, startPairingService } from "./pairing";
import { seedRunsDemo } from "./routes/agentRuns";
import { seedApiKeysDemo } from "./routes/apiKeys";
import { seedClassicDemo } from "./routes/agentsClassic";
import { seedAgentsV3Demo } from "./routes/agentsV3";
import { desktopControls, setDemoVideo } from "./routes/desktop";
import { voiceControls } from "./routes/voice";
import { seedWhatsAppDemo } from "./routes/whatsapp";
import { seedBusinessDemo } from "./routes/business";
import { freshScene } from "./routes/onboarding";
import { seedHomeSetup, seedSmartHomeDemo } from "./routes/smartHome";
import {
  pendingCounts,
  planner,
  ringDueAlarms,
  seedAlarm,
  seedEvent,
  seedItem,
  seedPending,
  seedSuggestion,
  seedTask,
} from "./routes/organiser";
import { startFakeUpdater, updateControls } from "./routes/boxUpdates";
import { startFakeBox } from "./server";

const port = Number(process.env.FAKEBOX_PORT ?? 8765);
const video = await demoVideo(fileURLToPath(new URL("../../build/fakebox/", import.meta.url)));
const box = await startFakeBox({ port });
if ("bytes" in video) setDemoVideo(box, video.bytes);
else console.warn(`Sin video de la playa reproducible (${video.why})`);
const pairing = await startPairingService({ port: Number(process.env.FAKEPAIRING_PORT ?? 8766) });
pairing.codes.set(DEMO_CODE, demoClaimAnswer(box.url));
if (process.env.FAKEBOX_OFFLINE === "1") box.setOffline(true);
// Something waiting, so the v3 navigation shows its counters.
Object.assign(pendingCounts(box), { pendientes: 3, perdidos: 2 });
// What the desktop agent answered to each command, as the person trying the program watches it.
desktopControls(box).onAck = (ack) => console.log(`Acuse del escritorio: ${JSON.stringify(ack)}`);
// Any sound that wakes the voice engine hears its name, and any sound while it answers stops it.
voiceControls(box).demoClips = true;
seedOrganiserDemo();
// Two WhatsApp numbers (one linked, one waiting for its phone) and three missed messages.
seedWhatsAppDemo(box);
// FAKEBOX_SCENE=business: a business box whose set-up wizard opens at Ana's sign-in.
if (process.env.FAKEBOX_SCENE === "business") {
  box.state.useCase = "business";
  box.state.businessSetupComplete = false;
  box.state.workspace.persona_type = "business";
  seedBusinessDemo(box);
}
// FAKEBOX_SCENE=fresh: a box nobody has set up, so the program opens on the first run.
if (process.env.FAKEBOX_SCENE === "fresh") freshScene(box);
// "Mi Hogar": a bridge that starts on the third check, and a bulb that pairs once it is open.
// FAKEBOX_SCENE=home-setup: a home box whose smart-home set-up opens at Ana's sign-in, with two
// devices that pair while it searches.
if (process.env.FAKEBOX_SCENE === "home-setup") seedHomeSetup(box);
else seedSmartHomeDemo(box);
// Ana's agents with their runs, versions and two approvals waiting.
seedRunsDemo(box);
// FAKEBOX_FILL=agents:1000,files:10000: screens as full as a box after years of use.
installFillRoute(box);
const fills = parseFills(process.env.FAKEBOX_FILL ?? "");
for (const fill of fills.filter((f) => f.screen !== "notifications"))
  fillScreen(box, fill.screen, fill.n);
// Ana's API keys: Zapier with 65 conversations, a revoked one and an approval waiting.
seedApiKeysDemo(box);
// Ana's flat agents in each state, and the tables her agents filled.
seedClassicDemo(box);
seedAgentsV3Demo(box);
seedPlannerDemo();
// The box's updater beside it (FAKEUPDATER_PORT, 8079 by default, as the program reads it): an
// update started from the settings walks a phase every 6 s, the API down while the services swap.
updateControls(box).autoAdvanceMs = 6000;
const updater = await startFakeUpdater(box, Number(process.env.FAKEUPDATER_PORT ?? 8079));
console.log(`Actualizador de la caja en ${updater.url}`);
let sent = 0;

// Ana's alarms, inbox, briefing and a task from Luis; alarms ring on their minute.
function seedPlannerDemo() {
  const ana = "p-ana";
  const now = Date.now();
  const at = (ms: number) => new Date(now + ms).toISOString();
  seedAlarm(box, ana, {
    label: "Despertar",
    scheduled_at: at(20 * 3_600_000),
    rrule: "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
    with_briefing: true,
  });
  seedAlarm(box, ana, { label: "Sacar la ropa", scheduled_at: at(-3_600_000), is_active: false });
  seedPending(box, ana, {
    source: "api",
    kind: "task",
    title: "Enviar el reporte semanal",
    who: "Zapier",
    meta: { preview: "Mandar el PDF a contabilidad", tool: "send_email" },
  });
  seedPending(box, ana, {
    source: "whatsapp",
    kind: "question",
    title: "¿Vamos al cine el viernes?",
    who: "Luis",
    when_at: at(2 * 86_400_000),
  });
  seedPending(box, ana, {
    source: "item",
    kind: "reminder",
    title: "Pagar la luz",
    who: "Ana",
    when_at: at(-86_400_000),
  });
  seedPending(box, ana, {
    source: "gmail",
    kind: "email",
    title: "Factura de marzo",
    who: "banco@ejemplo.mx",
  });
  Object.assign(planner(box).health, {
    acciones: 12,
    pct_descartados: 25,
    pct_falsos_positivos: 8.3,
    caducados: 2,
    antiguedad_media_dias: 1.46,
  });
  planner(box).workspaceBriefing = "Luis avanza bien con el inventario; falta revisar el reporte.";
  seedTask(box, {
    assigned_to_id: ana,
    boss_id: "p-luis",
    title: "Ordenar las fotos del viaje",
    description: "Una carpeta por día.",
  });
  seedTask(box, {
    assigned_to_id: "p-luis",
    boss_id: ana,
    title: "Inventario de la bodega",
    status: "in_progress",
  });
  setInterval(() => ringDueAlarms(box), 1000);
}

function seedOrganiserDemo() {
  const ana = "p-ana";
  const today = new Date();
  const day = (offset: number) => {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() + offset);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };
  seedEvent(box, ana, {
    type: "appointment",
    title: "Dentista",
    time: "17:00",
    endTime: "18:00",
    date: day(1),
    location: "Consultorio Roma",
    remindBefore: 30,
    notifyVoice: true,
  });
  seedEvent(box, ana, {
    type: "medication",
    title: "Vitamina D",
    time: "09:00",
    recurrence: "daily",
  });
  seedEvent(box, ana, {
    type: "routine",
    title: "Caminar",
    time: "07:30",
    recurrence: "weekly",
    weekDays: [0, 2, 4],
  });
  seedEvent(box, ana, {
    type: "task",
    title: "Pagar el internet",
    time: "10:00",
    recurrence: "monthly",
    monthDay: 5,
  });
  seedEvent(box, ana, {
    type: "appointment",
    title: "Cena con Luis",
    time: "20:30",
    date: day(0),
    source: "device",
  });
  const tonight = new Date(
    today.getFullYear(),
    today.getMonth(),
    today.getDate(),
    23,
    59,
  ).toISOString();
  seedItem(box, ana, { kind: "task", title: "Llamar al plomero", due_at: tonight });
  seedItem(box, ana, { kind: "task", title: "Renovar el pasaporte", tags: ["trámites"] });
  seedItem(box, ana, {
    kind: "note",
    title: "Idea para el cumpleaños",
    body: "Pastel de tres leches y karaoke.",
  });
  seedItem(box, ana, {
    kind: "poem",
    title: "Lluvia",
    body: "Cae la lluvia sobre el patio,\ny el café se enfría despacio.",
    metadata: { author: "Ana" },
  });
  seedItem(box, ana, {
    kind: "link",
    title: "ejemplo.mx",
    metadata: { url: "https://www.ejemplo.mx/receta" },
  });
  seedItem(box, ana, {
    kind: "quote",
    title: "Sobre el tiempo",
    body: "El tiempo es lo que hacemos con él.",
    metadata: { author: "Anónimo" },
  });
  const list = seedItem(box, ana, { kind: "list", title: "Súper" });
  for (const title of ["Leche", "Pan", "Huevos", "Café"])
    seedItem(box, ana, { parent_id: list.id, title });
  seedSuggestion(box, ana, {
    id: "sug-1",
    kind: "recurring_list",
    payload: { title_pattern: "Súper", weekday_label: "sábado", occurrences: 4 },
  });
  setTimeout(() => {
    const note = seedItem(box, ana, {
      kind: "note",
      title: "Nota de la caja",
      body: "La caja de pruebas anotó esto un minuto después de arrancar.",
    });
    box.notify(
      { type: "item_changed", op: "item_created", item: { id: note.id, kind: "note" } },
      ana,
    );
  }, 60_000);
}

function demoNotification(content: string) {
  sent += 1;
  return {
    type: "info",
    id: `demo-${sent}`,
    content,
    sender_name: "Velmora",
    created_at: new Date().toISOString(),
  };
}

let known = 0;
setInterval(() => {
  const sockets = box.sockets();
  for (const socket of sockets.slice(known)) {
    socket.send(demoNotification("Bienvenida: la caja de pruebas está conectada."));
    // Notifications live only in the panel, so a filled panel is sent to each socket as it opens.
    for (const fill of fills.filter((f) => f.screen === "notifications"))
      fillScreen(box, "notifications", fill.n, { profileId: socket.profileId });
  }
  known = sockets.length;
}, 1000);
if (process.env.FAKEBOX_NCE_DEMO === "1") {
  const firstSocket = setInterval(() => {
    if (box.sockets().length === 0) return;
    clearInterval(firstSocket);
    setTimeout(() => startNightlyRun(box), 60_000);
  }, 1000);
}
setInterval(() => box.notify(demoNotification("Recordatorio de prueba de la caja falsa.")), 60_000);
setInterval(() => box.notify({ type: "ping" }), 25_000);

console.log(`Caja falsa en ${box.url} (API en ${box.url}/api/v1)${box.offline ? ", apagada" : ""}`);
console.log(`Servicio de vinculación falso en ${pairing.url} (código ${DEMO_CODE})`);
const stop = () => void Promise.all([box.stop(), pairing.stop()]).then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
