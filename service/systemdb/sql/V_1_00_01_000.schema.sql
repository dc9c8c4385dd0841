/* Schema 1.0.1.0, structure: room for password hashes in USUARIO.PASS and logins unique
   regardless of case. Each change is made only when it is still missing, so the script
   can run again after a failure. The upgrade code then stores every password as its hash. */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1
                FROM RDB$RELATION_FIELDS RF
                JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
               WHERE RF.RDB$RELATION_NAME = 'USUARIO'
                 AND RF.RDB$FIELD_NAME = 'PASS'
                 AND F.RDB$CHARACTER_LENGTH < 200)) THEN
    EXECUTE STATEMENT 'ALTER TABLE USUARIO ALTER COLUMN PASS TYPE VARCHAR(200)';
END^

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                   WHERE RDB$INDEX_NAME = 'UK_USUARIO_LOGIN_UPPER')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_USUARIO_LOGIN_UPPER ON USUARIO COMPUTED BY (UPPER(LOGIN))';
END^

SET TERM ; ^
