// The home screens of the signed-in app: the classic landing and the classic dashboard.
export { ClassicHomePage, createClassicHomePage } from "./ClassicHomePage";
export type { ClassicHomeDeps, ClassicHomePageProps } from "./ClassicHomePage";
export { ClassicDashboard } from "./ClassicDashboard";
export type { ClassicDashboardProps } from "./ClassicDashboard";
export { createHomeApi, HOME_API } from "./homeApi";
export type { HomeApi } from "./homeApi";
