/** The sign-in operations a login page ends in; each gives the box's answer or throws its text. */
export interface SignInCallbacks {
  onLoginAdmin(password: string): Promise<unknown>;
  onLoginPin(profileId: string, pin: string): Promise<unknown>;
  onVerify2FA(totpToken: string, code: string, trust: boolean): Promise<unknown>;
}
