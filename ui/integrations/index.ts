// The integrations area: the classic page "Integraciones" and the v3 page "Conexiones", with the
// places where the WhatsApp and API areas put their sections and tabs.
export { IntegrationsPage } from "./classic/IntegrationsPage";
export type { ClassicIntegrationsMounts, IntegrationsPageProps } from "./classic/IntegrationsPage";
export { V3IntegrationsPage } from "./v3/V3IntegrationsPage";
export type {
  V3ConnectionTabMount,
  V3ConnectionTabProps,
  V3IntegrationsMounts,
  V3IntegrationsPageProps,
} from "./v3/V3IntegrationsPage";
export type { TabSummary } from "./summaries";
export { classicRelativeTime } from "./rules";
export { integrationsRequest } from "./api";
// The WhatsApp numbers in both designs and the missed-message pages.
export { ClassicWhatsAppSection } from "./whatsapp/ClassicWhatsAppSection";
export { V3WhatsAppTab, readWaNumbers } from "./whatsapp/V3WhatsAppTab";
export { waSummary } from "./whatsapp/model";
export { ClassicSignalsPage as WhatsAppSignalsPage } from "./whatsapp/ClassicSignalsPage";
export { V3SignalsPage as V3WhatsAppSignalsPage } from "./whatsapp/V3SignalsPage";
export { V3ApiTab, apiTabSummary } from "./apikeys/V3ApiTab";
export {
  classicScopeSummary,
  closure,
  readCatalogue,
  scopeLabel,
  turnOff,
  turnOn,
  type Scope,
  type ScopeCatalogue,
} from "./apikeys/scopes";
export {
  buildSnippets,
  connectionBase,
  KEY_PLACEHOLDER,
  plainHttpUrl,
  velmoraApi,
} from "./apikeys/snippets";
export { useKeyConversations } from "./apikeys/useKeyConversations";
export {
  conversationLine,
  readCalls,
  readConfirmations,
  readConversationPage,
  readExposure,
  readKeys,
  readMessages,
  type ApiCall,
  type ApiConversation,
  type ApiKey,
  type ApiMessage,
  type ConversationPage,
  type Exposure,
  type PendingConfirmation,
} from "./apikeys/keysApi";
// The business set-up wizard and "Mi Negocio".
export { BusinessSetupWizard } from "./business/BusinessSetupWizard";
export { BusinessPage } from "./business/BusinessPage";
// "Mi Hogar" and the Zigbee core the smart-home set-up shares with it.
export { SmartHomePage } from "./smarthome/SmartHomePage";
export type { SmartHomePageProps } from "./smarthome/SmartHomePage";
export { SmartHomeDeviceCard } from "./smarthome/SmartHomeDeviceCard";
export {
  createZigbeeClient,
  knownType,
  mergeDevices,
  NO_ROOM,
  openIotSocket,
  PAIRING_SECONDS,
  secondsUntil,
  clock as pairingClock,
  TYPE_ICONS,
  type Device as SmartDevice,
  type DeviceType,
  type IotMessage,
  type IotSocket,
  type SocketFactory,
  type StartReading,
  type StatusReading,
  type ZigbeeClient,
  type ZigbeeClientOptions,
} from "./smarthome/zigbee";
