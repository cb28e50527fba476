import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useCanAdminister, useCanEdit } from "../access/permissions";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { AUTH_SESSION_KEY, useAuthSessionStore } from "../access/authSessionStore";
import { CONNECTION_KEY, DEFAULT_CONNECTION, useConnectionStore } from "./connectionStore";

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  useAuthSessionStore.setState({ user: null, loading: false, error: null });
  useConnectionStore.setState({ ...DEFAULT_CONNECTION });
  localStorage.clear();
});
afterEach(() => backend.uninstall());

const auth = () => useAuthSessionStore.getState();

describe("the session store", () => {
  it("keeps only the session id in storage after a login, and the user in memory", async () => {
    backend.on("authenticate_user", { user_id: "u1", username: "ada", role: "manager", display_name: null, session_id: "s-1" });
    expect(auth().isAuthenticated()).toBe(false);
    await auth().login("ada", "pw");
    expect(backend.calls).toEqual([{ cmd: "authenticate_user", args: { username: "ada", password: "pw" } }]);
    expect(auth()).toMatchObject({ user: { user_id: "u1", username: "ada", role: "manager", display_name: null, session_id: "s-1" }, loading: false, error: null });
    expect(auth().isAuthenticated()).toBe(true);
    expect(localStorage.getItem(AUTH_SESSION_KEY)).toBe("s-1");
    expect(Object.keys(localStorage)).toEqual([AUTH_SESSION_KEY]);
  });

  it("keeps a refused login's message and passes the refusal on", async () => {
    backend.on("authenticate_user", refuse("Invalid username or password"));
    await expect(auth().login("ada", "bad")).rejects.toBe("Invalid username or password");
    expect(auth()).toMatchObject({ user: null, loading: false, error: "Invalid username or password" });
    expect(localStorage.getItem(AUTH_SESSION_KEY)).toBeNull();
  });

  it("forgets the session on logout and asks the back end to end it", async () => {
    backend.on("logout", null);
    localStorage.setItem(AUTH_SESSION_KEY, "s-1");
    useAuthSessionStore.setState({ user: { user_id: "u1", username: "ada", role: "user", display_name: "Ada", session_id: "s-1" }, error: "old" });
    auth().logout();
    expect([auth().user, auth().error, localStorage.getItem(AUTH_SESSION_KEY)]).toEqual([null, null, null]);
    await act(async () => undefined);
    expect(backend.calls).toEqual([{ cmd: "logout", args: { sessionId: "s-1" } }]);
  });

  it("validates nothing without a stored id, and forgets an id the back end no longer knows", async () => {
    expect(await auth().validateSession()).toBe(false);
    expect(backend.calls).toEqual([]);

    localStorage.setItem(AUTH_SESSION_KEY, "s-live");
    backend.on("validate_session", { user_id: "u1", username: "ada", role: "admin" });
    expect(await auth().validateSession()).toBe(true);
    expect(auth().user).toEqual({ user_id: "u1", username: "ada", role: "admin", display_name: null, session_id: "s-live" });
    expect(backend.calls.at(-1)).toEqual({ cmd: "validate_session", args: { sessionId: "s-live" } });

    for (const answer of [null, refuse("database is locked")]) {
      localStorage.setItem(AUTH_SESSION_KEY, "s-dead");
      useAuthSessionStore.setState({ user: { user_id: "u1", username: "ada", role: "admin", display_name: null, session_id: "s-dead" } });
      backend.on("validate_session", answer);
      expect(await auth().validateSession()).toBe(false);
      expect([auth().user, localStorage.getItem(AUTH_SESSION_KEY)]).toEqual([null, null]);
    }
  });
});

describe("the connection store", () => {
  it("starts solo on the local mobile-server port and stores every change whole, in the persisted form", () => {
    expect(useConnectionStore.getState()).toMatchObject({ mode: "solo", serverUrl: "http://localhost:8780", token: null, username: null, role: null });
    const s = useConnectionStore.getState();
    s.setMode("multi");
    s.setServerUrl("http://10.0.0.5:8780");
    s.setAuth("tok", "ada", "manager");
    expect(JSON.parse(localStorage.getItem(CONNECTION_KEY)!)).toEqual({
      state: { mode: "multi", serverUrl: "http://10.0.0.5:8780", token: "tok", username: "ada", role: "manager" },
      version: 0,
    });
    useConnectionStore.getState().clearAuth();
    expect(JSON.parse(localStorage.getItem(CONNECTION_KEY)!).state).toEqual({ mode: "multi", serverUrl: "http://10.0.0.5:8780", token: null, username: null, role: null });
  });

  it.each([
    ["a stored state", '{"state":{"mode":"multi","role":"user"},"version":0}', { mode: "multi", role: "user", serverUrl: "http://localhost:8780" }],
    ["text that is not JSON", "{oops", { mode: "solo", role: null }],
    ["another version", '{"state":{"mode":"multi"},"version":3}', { mode: "solo" }],
    ["an unknown mode", '{"state":{"mode":"cloud","role":7},"version":0}', { mode: "solo", role: null }],
  ])("loads %s over the defaults", async (_, stored, expected) => {
    localStorage.setItem(CONNECTION_KEY, stored);
    await useConnectionStore.persist.rehydrate();
    expect(useConnectionStore.getState()).toMatchObject(expected);
  });
});

describe("the permission checks", () => {
  it.each([
    ["solo", null, true, true],
    ["solo", "readonly", true, true],
    ["multi", "admin", true, true],
    ["multi", "user", true, false],
    ["multi", "manager", false, false],
    ["multi", "readonly", false, false],
    ["multi", null, false, false],
  ] as const)("in the %s mode with the role %s: edit %s, administer %s", (mode, role, edit, administer) => {
    useConnectionStore.setState({ mode, role });
    // The session store's user does not count: only the connection's role does.
    useAuthSessionStore.setState({ user: { user_id: "u", username: "u", role: "admin", display_name: null, session_id: "s" } });
    expect(renderHook(() => useCanEdit()).result.current).toBe(edit);
    expect(renderHook(() => useCanAdminister()).result.current).toBe(administer);
  });

  it("follow a change of the connection while a screen is shown", () => {
    const { result } = renderHook(() => useCanEdit());
    expect(result.current).toBe(true);
    act(() => useConnectionStore.setState({ mode: "multi", role: "readonly" }));
    expect(result.current).toBe(false);
  });
});
