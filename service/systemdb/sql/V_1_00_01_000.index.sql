/* Schema 1.0.1.0, last: logins unique regardless of case. Made only when it is still missing.
   The upgrade code runs it once the passwords are hashed, and not at all while USUARIO holds
   logins that differ only in case (an older program allowed them). */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                   WHERE RDB$INDEX_NAME = 'UK_USUARIO_LOGIN_UPPER')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_USUARIO_LOGIN_UPPER ON USUARIO COMPUTED BY (UPPER(LOGIN))';
END^

SET TERM ; ^
