// Pairing this computer with a box and telling how it reaches it: the codes, the claim at the
// pairing service, both designs' pairing flows, the connection diagnosis and their screens.
export { normalizePairingCode, normalizeCodeInput } from "./codes";
export { claimPairingCode, ClaimError, PAIRING_SERVICE } from "./claim";
export type { ClaimAnswer, ClaimErrorKind } from "./claim";
export { linkBox, pairWithCode, reconnectMesh, unlinkBox, waitForBox } from "./link";
export type { ClassicPairing, KeptClaim, LinkResult, LinkRoute, LinkStage } from "./link";
export { diagnoseConnection, meshStatusState, probeBase, probePairingService } from "./diagnosis";
export type { ConnectionDiagnosis, MeshState } from "./diagnosis";
export { BoxSection } from "./BoxSection";
export { ConnectBoxScreen } from "./ConnectBoxScreen";
export { ConnectionPanel } from "./ConnectionPanel";
export { ConnectionScreen } from "./ConnectionScreen";
export { ServerUnreachableScreen } from "./ServerUnreachableScreen";
