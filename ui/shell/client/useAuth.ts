import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { AuthController, isAdminProfile, type AuthState } from "./authController";

export type AuthOperations = Pick<
  AuthController,
  | "checkSystemStatus"
  | "loadProfiles"
  | "register"
  | "loginAdmin"
  | "loginPin"
  | "verify2FA"
  | "getSwitchRules"
  | "switchProfile"
  | "logout"
  | "setBeforeLogout"
  | "createProfile"
  | "updateMyGender"
  | "deleteProfile"
  | "updatePermissions"
  | "getAllProfiles"
  | "markIoTSetupComplete"
  | "markBusinessSetupComplete"
>;

export type UseAuth = AuthState &
  AuthOperations & { isAdmin: boolean; activeUserId: string | null };

/** The main window's boot and sign-in state; boots on mount. */
export function useAuth(): UseAuth {
  const [controller] = useState(() => new AuthController());
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  useEffect(() => {
    controller.start();
    return () => controller.dispose();
  }, [controller]);
  return useMemo(
    () => ({
      ...state,
      isAdmin: isAdminProfile(state.profile),
      activeUserId: state.profile?.id ?? null,
      checkSystemStatus: controller.checkSystemStatus.bind(controller),
      loadProfiles: controller.loadProfiles.bind(controller),
      register: controller.register.bind(controller),
      loginAdmin: controller.loginAdmin.bind(controller),
      loginPin: controller.loginPin.bind(controller),
      verify2FA: controller.verify2FA.bind(controller),
      getSwitchRules: controller.getSwitchRules.bind(controller),
      switchProfile: controller.switchProfile.bind(controller),
      logout: controller.logout.bind(controller),
      setBeforeLogout: controller.setBeforeLogout.bind(controller),
      createProfile: controller.createProfile.bind(controller),
      updateMyGender: controller.updateMyGender.bind(controller),
      deleteProfile: controller.deleteProfile.bind(controller),
      updatePermissions: controller.updatePermissions.bind(controller),
      getAllProfiles: controller.getAllProfiles.bind(controller),
      markIoTSetupComplete: controller.markIoTSetupComplete.bind(controller),
      markBusinessSetupComplete: controller.markBusinessSetupComplete.bind(controller),
    }),
    [state, controller],
  );
}
