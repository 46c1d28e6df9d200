// The words of "Mi Hogar"'s pairing screen, by state.
import type { ScanState } from "./smartHome";

export const STATE_TEXTS: Record<ScanState, { title: string; text: string }> = {
  idle: {
    title: "Conecta tu hogar",
    text: "Añade dispositivos Zigbee y contrólalo todo desde aquí.",
  },
  checking: { title: "Preparando…", text: "Verificando el estado del hub Zigbee." },
  starting_z2m: {
    title: "Iniciando el hub…",
    text: "Levantando el contenedor, solo un momento.",
  },
  scanning: {
    title: "Buscando dispositivos",
    text: "Activa el emparejamiento en tu dispositivo.",
  },
  err_mqtt: { title: "Hub sin conexión", text: "El servicio de mensajería no está activo." },
  err_not_found: { title: "Hub no configurado", text: "El contenedor Zigbee2MQTT no existe aún." },
  err_usb: { title: "Adaptador no detectado", text: "Zigbee2MQTT está activo pero no ve el USB." },
  err_docker: { title: "Hub detenido", text: "El contenedor Zigbee2MQTT está parado." },
};

export type ErrorState = "err_mqtt" | "err_not_found" | "err_usb" | "err_docker";

export const isErrorState = (s: ScanState): s is ErrorState => s.startsWith("err_");

export const HELP: Record<
  ErrorState,
  { title: string; description: string; command: string; note?: string }
> = {
  err_mqtt: {
    title: "El broker MQTT no responde",
    description: "Mosquitto no está corriendo. Inícialo con el comando de abajo.",
    command: "docker compose up -d mosquitto",
  },
  err_not_found: {
    title: "Zigbee2MQTT no existe",
    description: "El contenedor nunca se ha creado. Levanta el stack con el perfil iot.",
    command: "docker compose --profile iot up -d zigbee2mqtt",
  },
  err_usb: {
    title: "Adaptador USB no accesible",
    description: "Zigbee2MQTT está activo pero no detecta el coordinador USB. Pasa el USB a WSL.",
    command: "usbipd list\nusbipd bind --busid <busid>\nusbipd attach --wsl --busid <busid>",
    note: "Luego reinicia: docker restart zodover-zigbee2mqtt",
  },
  err_docker: {
    title: "Contenedor detenido",
    description: "El contenedor Zigbee2MQTT existe pero no está corriendo.",
    command: "docker compose --profile iot up -d zigbee2mqtt",
  },
};

export const devicesWord = (n: number) => (n === 1 ? "dispositivo" : "dispositivos");
export const foundLine = (n: number) =>
  n === 1 ? "1 dispositivo encontrado" : `${n} dispositivos encontrados`;
