// Signing in and out, the sessions, the users and the audit log: each command's arguments and its result.
import type { AuditEntry, AuditLogFilter, AuthUser, CreateUserInput, SessionUser, UserSummary } from "../system/commands";
import type { Command, NoArgs } from "../lib/commands/command";

export interface AccessCommands {
  authenticate_user: Command<{ username: string; password: string }, AuthUser>;
  create_user_with_password: Command<{ input: CreateUserInput; sessionId?: string }, string>;
  list_audit_log: Command<AuditLogFilter, AuditEntry[]>;
  list_users: Command<NoArgs, UserSummary[]>;
  logout: Command<{ sessionId: string }, null>;
  validate_session: Command<{ sessionId: string }, SessionUser | null>;
}
