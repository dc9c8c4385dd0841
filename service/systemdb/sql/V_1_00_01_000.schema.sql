/* Schema 1.0.1.0, structure: room for password hashes in USUARIO.PASS. Made only when it is
   still missing, so the script can run again after a failure. The upgrade code then stores
   every password as its hash, and only after that makes logins unique regardless of case
   (V_1_00_01_000.index.sql). */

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

SET TERM ; ^
