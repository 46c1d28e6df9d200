// The files area: the cloud browser of both designs, the cloud search palette, the download and
// upload helpers other screens use, and the devices page of the classic tab "Mi Equipo".
export { ClassicMyFilesPage } from "./pages/ClassicMyFilesPage";
export { V3MyFilesPage } from "./pages/v3/V3MyFilesPage";
export type { V3MyFilesPageProps } from "./pages/v3/V3MyFilesPage";
export { CloudSearchPalette } from "./pages/CloudSearchPalette";
export { downloadBoxPath, saveResponseBlob, savedName } from "./download";
export type { DownloadOptions, DownloadReport } from "./download";
export { startCloudUpload } from "./cloudUpload";
export type { CloudUpload, CloudUploadResult } from "./cloudUpload";
export { useTrash } from "./useTrash";
export { useFavorites } from "./useFavorites";
export { useRecentFiles } from "./useRecentFiles";
export { useStorageSummary } from "./useStorageSummary";
export { classicSize, v3Size } from "./sizes";
export { DevicesPage as FilesPage } from "./devices/DevicesPage";
export type { DevicesPageProps } from "./devices/DevicesPage";
export { V3MemoryPage } from "./memory/V3MemoryPage";
export { ClassicMemoryPage } from "./memory/ClassicMemoryPage";
export { CloudActivityPanel } from "./cloud/ClassicCloudActivity";
export { CloudDestinationsPanel } from "./cloud/ClassicCloudDestinations";
export { CloudInboxPanel } from "./cloud/ClassicCloudInbox";
export { CloudUsagePanel } from "./cloud/ClassicCloudUsage";
export { V3ActivitySection, V3DestinationsSection, V3InboxSection } from "./cloud/V3CloudSections";
