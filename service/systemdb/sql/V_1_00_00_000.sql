/* Schema 1.0.0.0: the manager profile and its administrator user.
   Safe to run again: each row is inserted only when it is missing. The administrator's
   password is set by the upgrade code in the same transaction (it is a setting). */

INSERT INTO PERFIL (PERFIL_, NOMBRE)
  SELECT 'GERENTE', 'Gerente' FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM PERFIL WHERE PERFIL_ = 'GERENTE');

INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_)
  SELECT 'ADMIN', 'Administrador', 'admin', '', 'GERENTE' FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM USUARIO WHERE USUARIO_ = 'ADMIN');
