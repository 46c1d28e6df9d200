// `npm run fakebox`: the fake box by hand, with its demo profiles (Ana: password "admin123" or PIN
// "1111"; Luis: PIN "1234"; Sofía: PIN "2222", then code "123456"). A welcome notification follows each new socket, then one a minute;
// three pending items and two missed messages wait.
import { pendingCounts } from "./routes/organiser";
import { startFakeBox } from "./server";

const port = Number(process.env.FAKEBOX_PORT ?? 8765);
const box = await startFakeBox({ port });
// Something waiting, so the v3 navigation shows its counters.
Object.assign(pendingCounts(box), { pendientes: 3, perdidos: 2 });
let sent = 0;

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
  }
  known = sockets.length;
}, 1000);
setInterval(() => box.notify(demoNotification("Recordatorio de prueba de la caja falsa.")), 60_000);
setInterval(() => box.notify({ type: "ping" }), 25_000);

console.log(`Caja falsa en ${box.url} (API en ${box.url}/api/v1)`);
const stop = () => void box.stop().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
