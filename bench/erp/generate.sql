/* Fills a database created from tests/fixtures/erp/schema.sql with one year of a busy
   shop, restaurant, hotel and workshop, ending yesterday. make_erp_db.sh replaces the
   @NAME@ counts. Deterministic: every value is derived from the loop counters. */

INSERT INTO APP_VERSION VALUES (9, 0, 6, 0);
INSERT INTO IVA VALUES (1, 'General', 21, 5.2);
INSERT INTO IVA VALUES (2, 'Reducido', 10, 1.4);
INSERT INTO TASAS VALUES (1, 'Ecotasa', 0.10, 0);
INSERT INTO MAGNITUD VALUES ('H', 'Horas', 'S');
INSERT INTO MAGNITUD VALUES ('UD', 'Unidades', 'N');
INSERT INTO CAJA VALUES (1, 'Caja tienda 1');
INSERT INTO CAJA VALUES (2, 'Caja tienda 2');
INSERT INTO CAJA VALUES (3, 'Caja restaurante');
INSERT INTO CAJA VALUES (4, 'Caja bar');
INSERT INTO SERIE VALUES (1, 'Tickets tienda 1');
INSERT INTO SERIE VALUES (2, 'Tickets tienda 2');
INSERT INTO SERIE VALUES (3, 'Tickets restaurante');
INSERT INTO SERIE VALUES (4, 'Tickets bar');
INSERT INTO SERIE VALUES (5, 'Facturas');
INSERT INTO SALON VALUES (1, 'Salón comedor');
INSERT INTO SALON VALUES (2, 'Terraza');
INSERT INTO SALON VALUES (3, 'Reservado');
INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (1, 0, 'Fondo de caja');
INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (2, 1, 'Pago a proveedor');
INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (3, 1, 'Retirada a banco');
INSERT INTO ORDEN_REPARACION_ESTADO VALUES ('EC', 'En curso', 16776960);
INSERT INTO ORDEN_REPARACION_ESTADO VALUES ('FI', 'Finalizada', 65280);
INSERT INTO ORDEN_REPARACION_ESTADO VALUES ('EN', 'Entregada', 16711680);
INSERT INTO ORDEN_REPARACION_ESTADO VALUES ('FA', 'Facturada', 255);
INSERT INTO TRABAJO_REPARACION VALUES (1, 'Cambio de aceite');
INSERT INTO TRABAJO_REPARACION VALUES (2, 'Revisión general');
INSERT INTO TRABAJO_REPARACION VALUES (3, 'Frenos');
INSERT INTO MAQUINA VALUES ('ELEV', 'Elevador', 'H');
INSERT INTO ITEMPROCESOVARIOS VALUES ('RESID', 'Gestión de residuos');
INSERT INTO TIPOHABITACION VALUES ('DOB', 'Doble');
INSERT INTO TIPOHABITACION VALUES ('IND', 'Individual');
INSERT INTO TIPOHABITACION VALUES ('SUI', 'Suite');
INSERT INTO SUPLEMENTO VALUES ('DES', 'Desayuno');
INSERT INTO PROCEDENCIA_RESERVA VALUES ('WEB', 'Web propia');
INSERT INTO PROCEDENCIA_RESERVA VALUES ('BOOK', 'Booking');
INSERT INTO TIPO_RESERVA VALUES ('PAR', 'Particular');
INSERT INTO TIPO_RESERVA VALUES ('EMP', 'Empresa');
INSERT INTO AUTONOMIA VALUES ('MAD', 'Comunidad de Madrid');
INSERT INTO AUTONOMIA VALUES ('CAT', 'Cataluña');
INSERT INTO PROVINCIA VALUES ('MAD', 'Madrid', 'MAD');
INSERT INTO PROVINCIA VALUES ('BCN', 'Barcelona', 'CAT');
INSERT INTO PAIS VALUES ('ESP', 'España');
INSERT INTO PAIS VALUES ('FRA', 'Francia');
INSERT INTO PAIS VALUES ('DEU', 'Alemania');
COMMIT;

/* catalogue, parties, tables */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER;
  DECLARE a VARCHAR(20);
BEGIN
  i = 1;
  WHILE (i <= 20) DO BEGIN
    INSERT INTO FAMILIA VALUES (LPAD(:i, 2, '0'), 'Familia ' || :i);
    INSERT INTO MARCA VALUES ('M' || LPAD(:i, 2, '0'), 'Marca ' || :i);
    INSERT INTO VENDEDOR VALUES ('V' || LPAD(:i, 2, '0'), 'Empleado ' || :i, 'H', 'UD');
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 100) DO BEGIN
    INSERT INTO SUBFAMILIA VALUES (LPAD(:i, 4, '0'), 'Subfamilia ' || :i, LPAD(MOD(:i - 1, 20) + 1, 2, '0'));
    INSERT INTO PROVEEDOR VALUES (:i, 'Proveedor ' || :i, NULL);
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 5) DO BEGIN
    INSERT INTO ALMACEN VALUES ('A' || :i, 'Almacén ' || :i);
    i = i + 1;
  END
  /* article k: price 1 + mod(k, 50) (+ 0.50 for odd k), VAT 10 % for families 1..10, 21 % otherwise */
  i = 1;
  WHILE (i <= @ARTICLES@) DO BEGIN
    a = 'A' || LPAD(:i, 5, '0');
    INSERT INTO ARTICULO (ARTICULO_, NOMBRE, ARTALIAS, FAMILIA_, SUBFAMILIA_, MARCA_, MAGNITUD_, FACTOR,
      PORDTO_MAXIMO, COSTE_BRUTO, FECHAALTA, FECHABAJA, TARIFA1, TARIFA2, TARIFA3, AFECTA_STOCK, IVA_, IVACOMPRA_)
    VALUES (:a, 'Artículo ' || :i, 'Art ' || :i, LPAD(MOD(:i, 20) + 1, 2, '0'), LPAD(MOD(:i, 100) + 1, 4, '0'),
      'M' || LPAD(MOD(:i, 20) + 1, 2, '0'), 'UD', 1, 10, (1 + MOD(:i, 50)) * 0.4,
      DATE '2020-01-01', IIF(MOD(:i, 97) = 0, CURRENT_DATE - 100, NULL),
      1 + MOD(:i, 50) + IIF(MOD(:i, 2) = 1, 0.5, 0), 1 + MOD(:i, 50), 1 + MOD(:i, 50),
      IIF(MOD(:i, 10) = 0, 'N', 'S'), IIF(MOD(:i, 20) < 10, 2, 1), IIF(MOD(:i, 20) < 10, 2, 1));
    INSERT INTO ARTALMACEN VALUES (:a, 'A' || (MOD(:i, 5) + 1), MOD(:i * 7, 200) - 10, 300, MOD(:i, 30));
    IF (MOD(:i, 3) = 0) THEN
      INSERT INTO ARTALMACEN VALUES (:a, 'A' || (MOD(:i + 2, 5) + 1), MOD(:i * 11, 150), 200, 10);
    i = i + 1;
  END
  i = 0;
  WHILE (i <= 2000) DO BEGIN
    INSERT INTO CLIENTE (CLIENTE_, FECHAALTA, NOMBRE, NOMCOMERCIAL, NIF, POBLACION, DTO, SALDO, EXENTOIVA,
      CONRECARGO, FORMAPAGO_, VENDEDOR_CLI, RUTA_, PAIS_, PROVINCIA_)
    VALUES (:i, DATE '2020-01-01' + MOD(:i, 1000), 'Cliente ' || :i || ' Núñez', 'Comercial ' || :i,
      LPAD(:i, 8, '0') || 'Z', 'Población ' || MOD(:i, 50), MOD(:i, 4) * 5, 0, 'N', 'N', 1,
      'V' || LPAD(MOD(:i, 20) + 1, 2, '0'), 'R' || MOD(:i, 5), 'ESP', 'MAD');
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 60) DO BEGIN
    INSERT INTO LOCALIZADOR VALUES ('L' || LPAD(:i, 2, '0'), 'Mesa ' || :i, IIF(:i > 55, NULL, MOD(:i, 3) + 1), 2 + MOD(:i, 3) * 2);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* tickets: @TICKETS@ over 365 days, 4 lines on average (2 to 6) */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER;
  DECLARE j INTEGER;
  DECLARE n INTEGER;
  DECLARE k INTEGER;
  DECLARE caja INTEGER;
  DECLARE dia DATE;
  DECLARE cierre TIMESTAMP;
  DECLARE q INTEGER;
  DECLARE precio NUMERIC(15,4);
  DECLARE iva DOUBLE PRECISION;
  DECLARE b NUMERIC(15,2);
  DECLARE v NUMERIC(15,2);
  DECLARE tb NUMERIC(15,2);
  DECLARE tv NUMERIC(15,2);
  DECLARE pordto DOUBLE PRECISION;
  DECLARE loc VARCHAR(10);
BEGIN
  i = 1;
  WHILE (i <= @TICKETS@) DO BEGIN
    caja = MOD(i, 4) + 1;
    dia = CURRENT_DATE - 365 + (CAST(i AS BIGINT) * 365) / (@TICKETS@ + 1);
    cierre = DATEADD(28800 + MOD(i * 37, 50400) SECOND TO CAST(dia AS TIMESTAMP));
    n = 2 + MOD(i, 5);
    j = 1;
    tb = 0;
    tv = 0;
    WHILE (j <= n) DO BEGIN
      k = MOD(i * 7 + j * 131, @ARTICLES@) + 1;
      q = 1 + MOD(i + j, 3);
      precio = 1 + MOD(k, 50) + IIF(MOD(k, 2) = 1, 0.5, 0);
      iva = IIF(MOD(k, 20) < 10, 10, 21);
      b = q * precio;
      v = b * iva / 100;
      INSERT INTO LINEAVENTA (SERIE_, TICKET_, NUM_LIN, CAJA_, ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, BASE,
        CUANTIAIVA, RECARGO, DTO, CUANTIADTO, IVA, VENDEDOR_, HORA, INVITACION, LIN_ANULADA, ESEXTRA)
      VALUES (:caja, :i, :j, :caja, 'A' || LPAD(:k, 5, '0'), 'Artículo ' || :k, :q, :precio, :b, :v, 0, 0, 0,
        :iva, NULL, :cierre, IIF(MOD(:i * :j, 211) = 0, 'S', 'N'), 0, 0);
      tb = tb + b;
      tv = tv + v;
      j = j + 1;
    END
    pordto = IIF(MOD(i, 25) = 0, 10, 0);
    loc = IIF(caja >= 3, 'L' || LPAD(MOD(i, 60) + 1, 2, '0'), NULL);
    INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, CLIENTE_, NOMCLI, ALMACEN_,
      LOCALIZADOR, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO,
      PORDTO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, CAMBIO, HOSPEX)
    VALUES (:caja, :i, :caja, IIF(EXTRACT(HOUR FROM :cierre) < 16, 1, 2),
      IIF(MOD(:i, 50) = 0, NULL, 'V' || LPAD(MOD(:i, 20) + 1, 2, '0')), 'Empleado', IIF(MOD(:i, 10) = 0, MOD(:i, 2000) + 1, 0),
      'Cliente', 'A' || (MOD(:caja, 5) + 1), :loc, :dia, :cierre, IIF(:caja >= 3, 1 + MOD(:i, 6), 0),
      :tb * (100 - :pordto) / 100, :tv * (100 - :pordto) / 100, 0, (:tb + :tv) * :pordto / 100, :pordto,
      (:tb + :tv) * (100 - :pordto) / 100,
      IIF(MOD(:i, 2) = 0, (:tb + :tv) * (100 - :pordto) / 100, 0), 0,
      IIF(MOD(:i, 2) = 1, (:tb + :tv) * (100 - :pordto) / 100, 0), 0, 0, 0);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* sales invoices: @INVOICES@, 3 lines each; delivery notes: @NOTES@, 2 lines each */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER;
  DECLARE j INTEGER;
  DECLARE k INTEGER;
  DECLARE dia DATE;
  DECLARE cierre TIMESTAMP;
  DECLARE precio NUMERIC(15,4);
  DECLARE iva DOUBLE PRECISION;
  DECLARE b NUMERIC(15,2);
  DECLARE v NUMERIC(15,2);
  DECLARE tb NUMERIC(15,2);
  DECLARE tv NUMERIC(15,2);
  DECLARE cli INTEGER;
BEGIN
  i = 1;
  WHILE (i <= @INVOICES@) DO BEGIN
    dia = CURRENT_DATE - 365 + (CAST(i AS BIGINT) * 365) / (@INVOICES@ + 1);
    cierre = DATEADD(32400 + MOD(i * 53, 36000) SECOND TO CAST(dia AS TIMESTAMP));
    cli = MOD(i, 2000) + 1;
    j = 1;
    tb = 0;
    tv = 0;
    WHILE (j <= 3) DO BEGIN
      k = MOD(i * 13 + j * 977, @ARTICLES@) + 1;
      precio = 1 + MOD(k, 50) + IIF(MOD(k, 2) = 1, 0.5, 0);
      iva = IIF(MOD(k, 20) < 10, 10, 21);
      b = (1 + MOD(i, 4)) * precio;
      v = b * iva / 100;
      INSERT INTO LINEAFACTURA (SERIE_, FACTURA_, NUM_LIN, CAJA_, ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, BASE,
        CUANTIAIVA, RECARGO, DTO, CUANTIADTO, IVA, VENDEDOR_, HORA, INVITACION, LIN_ANULADA, ESEXTRA)
      VALUES (5, :i, :j, 1, 'A' || LPAD(:k, 5, '0'), 'Artículo ' || :k, 1 + MOD(:i, 4), :precio, :b, :v, 0, 0, 0,
        :iva, NULL, :cierre, 'N', 0, 0);
      tb = tb + b;
      tv = tv + v;
      j = j + 1;
    END
    INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, TURNO, TIPO_FACTURA, VENDEDOR_, NOMVENDEDOR, CLIENTE_, NOMCLI,
      ALMACEN_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO, PORDTO,
      IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, CAMBIO)
    VALUES (5, :i, MOD(:i, 2) + 1, 1, 1, 'V' || LPAD(MOD(:i, 20) + 1, 2, '0'), 'Empleado', :cli, 'Cliente ' || :cli,
      'A1', :dia, :cierre, 0, :tb, :tv, 0, 0, 0, :tb + :tv, 0, :tb + :tv, 0, 0, 0);
    IF (MOD(i, 4) = 0) THEN
    BEGIN
      INSERT INTO VENCIMIENTO VALUES (:i, :dia + 30, :tb + :tv, IIF(:dia + 30 < CURRENT_DATE - 20, 'S', 'N'), NULL,
        'F 5/' || :i, 'Factura 5/' || :i);
      INSERT INTO VENCIMIENTOCOBRO VALUES (:i, :cli, 1, 5, :i);
      INSERT INTO MOVIMIENTOCARTERA VALUES (:i, :i, :dia, :tb + :tv, 0);
    END
    i = i + 1;
  END
  i = 1;
  WHILE (i <= @NOTES@) DO BEGIN
    dia = CURRENT_DATE - 365 + (CAST(i AS BIGINT) * 365) / (@NOTES@ + 1);
    cierre = DATEADD(36000 SECOND TO CAST(dia AS TIMESTAMP));
    cli = MOD(i, 2000) + 1;
    j = 1;
    tb = 0;
    tv = 0;
    WHILE (j <= 2) DO BEGIN
      k = MOD(i * 17 + j * 373, @ARTICLES@) + 1;
      precio = 1 + MOD(k, 50) + IIF(MOD(k, 2) = 1, 0.5, 0);
      iva = IIF(MOD(k, 20) < 10, 10, 21);
      b = 5 * precio;
      v = b * iva / 100;
      INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, HORA, FECHA_CONSUMO,
        PRECIO, PRECIOVENTA, BASE, IMPORTEIVA, IMPORTERECARGO, DTO, IMPDTO, IVA, IMPORTETASAS, IMPIVA_TASAS,
        IMPRECARGO_TASAS, IMPORTETOTAL, VENDEDOR_, MAGNITUD_)
      VALUES (10, 1, :i, :j, 'A' || LPAD(:k, 5, '0'), 'Artículo ' || :k, 5, :cierre, :dia, :precio, :precio, :b, :v,
        0, 0, 0, :iva, 0, 0, 0, :b / 2, NULL, 'UD');
      tb = tb + b;
      tv = tv + v;
      j = j + 1;
    END
    INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CAJA_, ALMACEN_, VENDEDOR_, NOMVENDEDOR, FECHA,
      CLIENTE_, NOMCLI, TOTALBASE, TOTALIVA, TOTALRECARGO, IMPORTEDTO, TOTALTASAS, TOTAL, PORDTO, FACTURADO,
      SERIEFAC_, NUMEROFAC_, FECHAFAC)
    VALUES (10, 1, :i, 1, 'A1', 'V01', 'Empleado 1', :cierre, :cli, 'Cliente ' || :cli, :tb, :tv, 0, 0, 0,
      :tb + :tv, 0, IIF(MOD(:i, 3) = 0, 'N', 'S'), IIF(MOD(:i, 3) = 0, NULL, 6), IIF(MOD(:i, 3) = 0, NULL, :i),
      IIF(MOD(:i, 3) = 0, NULL, :cierre));
    IF (MOD(i, 3) <> 0) THEN
      INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, TURNO, TIPO_FACTURA, VENDEDOR_, NOMVENDEDOR, CLIENTE_, NOMCLI,
        ALMACEN_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO, PORDTO,
        IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, CAMBIO)
      VALUES (6, :i, 1, 1, 1, 'V01', 'Empleado 1', :cli, 'Cliente ' || :cli, 'A1', :dia, :cierre, 0, :tb, :tv, 0,
        0, 0, :tb + :tv, 0, :tb + :tv, 0, 0, 0);
    /* purchases: one incoming note a week per supplier group */
    IF (MOD(i, 2) = 0) THEN
    BEGIN
      INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, ALMACEN_, FECHA, PROVEEDOR_, NOMPROV, TOTALBASE,
        TOTALIVA, TOTALRECARGO, IMPORTEDTO, TOTAL, FACTURADO, FECHAFAC)
      VALUES (10, 1, :i, 'A1', :cierre, MOD(:i, 100) + 1, 'Proveedor', :tb * 4, :tv * 4, 0, 0, (:tb + :tv) * 4,
        IIF(MOD(:i, 4) = 0, 'S', 'N'), IIF(MOD(:i, 4) = 0, :cierre, NULL));
      INSERT INTO LINEAENTRADA VALUES (10, 1, :i, 1, 'A' || LPAD(MOD(:i * 17 + 373, @ARTICLES@) + 1, 5, '0'),
        20, :precio / 2, 0, :cierre);
      INSERT INTO FACTURACOMPRA VALUES (1, :i, MOD(:i, 100) + 1, :dia, (:tb + :tv) * 4);
    END
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* tills: shifts, cash movements; parked tickets; audit log */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE d INTEGER;
  DECLARE c INTEGER;
  DECLARE t INTEGER;
  DECLARE m INTEGER;
  DECLARE dia DATE;
  DECLARE i INTEGER;
BEGIN
  m = 0;
  d = 0;
  WHILE (d < 365) DO BEGIN
    dia = CURRENT_DATE - 365 + d;
    c = 1;
    WHILE (c <= 4) DO BEGIN
      t = 1;
      WHILE (t <= 2) DO BEGIN
        INSERT INTO CAJATURNO VALUES (:c, :t, :dia, 100, 100 + MOD(:d * 31 + :c, 900));
        m = m + 1;
        INSERT INTO MOVIMIENTOCAJA VALUES (:m, :c, :t, 'A1', :c, :dia,
          DATEADD((8 + :t * 6) HOUR TO CAST(:dia AS TIMESTAMP)), 1 + MOD(:m, 3), 'Movimiento ' || :m, NULL,
          10 + MOD(:m, 90), IIF(MOD(:m, 3) = 0, 10 + MOD(:m, 90), 0), 0, NULL);
        t = t + 1;
      END
      c = c + 1;
    END
    d = d + 1;
  END
  i = 1;
  WHILE (i <= 40) DO BEGIN
    INSERT INTO TICKET_APARCADO VALUES (3, 3, :i, 1, 'A1', 'V01', 'Empleado 1', DATEADD(-:i MINUTE TO CURRENT_TIMESTAMP),
      0, 'Cliente', 'L' || LPAD(MOD(:i, 60) + 1, 2, '0'), 1 + MOD(:i, 4), 20, 2, 0, 0, 22, 0, 0, 0, 0, 0);
    INSERT INTO LINEAVENTA_APARCADO VALUES (3, 3, :i, 1, 'A' || LPAD(:i, 5, '0'), 'Artículo ' || :i, 2,
      CURRENT_TIMESTAMP, 10, 20, 2, 0, 0, NULL, '0', 'N');
    i = i + 1;
  END
  i = 1;
  WHILE (i <= @LOGROWS@) DO BEGIN
    INSERT INTO LOG VALUES (:i, DATEADD(CAST(:i AS BIGINT) * 31536000 / (@LOGROWS@ + 1) SECOND TO
      CAST(CURRENT_DATE - 365 AS TIMESTAMP)), IIF(MOD(:i, 17) = 0, NULL, 'USR' || MOD(:i, 10)), 'Usuario ' || MOD(:i, 10),
      DECODE(MOD(:i, 6), 0, 'INS_TICKET', 1, 'UPD_ARTICULO', 2, 'DEL_LINEA', 3, 'PRINT_FACTURA', 4, 'CANCEL_RESERVA', 'LOGIN'),
      'Operación ' || :i, 'TPV');
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* repair orders: @REPAIRS@ with one job, two materials and one labour line */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER;
  DECLARE dia DATE;
BEGIN
  i = 1;
  WHILE (i <= @REPAIRS@) DO BEGIN
    dia = CURRENT_DATE - 365 + (CAST(i AS BIGINT) * 365) / (@REPAIRS@ + 1);
    INSERT INTO ORDEN_REPARACION VALUES (1, :i, 'A3', 'V01', CAST(:dia AS TIMESTAMP), CAST(:dia + 2 AS TIMESTAMP),
      MOD(:i, 2000) + 1, NULL, DECODE(MOD(:i, 4), 0, 'EC', 1, 'FI', 2, 'EN', 'FA'),
      IIF(MOD(:i, 4) = 0, 'N', 'S'), IIF(MOD(:i, 4) = 3, 'S', 'N'),
      IIF(MOD(:i, 4) >= 2, 10, NULL), IIF(MOD(:i, 4) >= 2, 1, NULL), IIF(MOD(:i, 4) >= 2, :i, NULL),
      100, 21, 0, 0, 0, 121, 60);
    INSERT INTO ORDEN_TRABAJO VALUES (24, 1, :i, 1 + MOD(:i, 3), 1, 121, 60);
    INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TRABAJO_, ARTICULO_, CONCEPTO, CANTIDAD, HORA,
      FECHA_CONSUMO, PRECIO, PRECIOVENTA, BASE, IMPORTEIVA, IMPORTERECARGO, DTO, IMPDTO, IVA, IMPORTETASAS,
      IMPIVA_TASAS, IMPRECARGO_TASAS, IMPORTETOTAL, VENDEDOR_, MAGNITUD_)
    VALUES (24, 1, :i, (1 + MOD(:i, 3)) * 1000 + 1, 1 + MOD(:i, 3), 'A00001', 'Material', 2, CAST(:dia AS TIMESTAMP),
      :dia, 20, 20, 40, 8.4, 0, 0, 0, 21, 0, 0, 0, 24, 'V01', 'UD');
    INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TRABAJO_, ARTICULO_, CONCEPTO, CANTIDAD, HORA,
      FECHA_CONSUMO, PRECIO, PRECIOVENTA, BASE, IMPORTEIVA, IMPORTERECARGO, DTO, IMPDTO, IVA, IMPORTETASAS,
      IMPIVA_TASAS, IMPRECARGO_TASAS, IMPORTETOTAL, VENDEDOR_, MAGNITUD_)
    VALUES (24, 1, :i, (1 + MOD(:i, 3)) * 1000 + 2, 1 + MOD(:i, 3), 'A00002', 'Material', 1, CAST(:dia AS TIMESTAMP),
      :dia, 20, 20, 20, 4.2, 0, 0, 0, 21, 1, 0.21, 0, 12, 'V01', 'UD');
    INSERT INTO ORDEN_TRABAJO_MO VALUES (24, 1, :i, 1 + MOD(:i, 3), 3, 'V01', 1, 1.5, :dia, 20, 30, 6.3, 0, 0, 36.3, 18);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* hotel: @ROOMS@ rooms, back-to-back stays of 1 to 4 nights with a free night every
   fourth stay, over the year; one stay in twelve is cancelled */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE r INTEGER;
  DECLARE hab VARCHAR(10);
  DECLARE tipo VARCHAR(10);
  DECLARE dia DATE;
  DECLARE fin DATE;
  DECLARE noches INTEGER;
  DECLARE res INTEGER;
  DECLARE h INTEGER;
  DECLARE x INTEGER;
  DECLARE anulada CHAR(1);
  DECLARE precio NUMERIC(15,2);
BEGIN
  res = 0;
  h = 0;
  r = 1;
  WHILE (r <= @ROOMS@) DO BEGIN
    hab = (100 * (1 + (r - 1) / 20)) + MOD(r - 1, 20) + 1;
    tipo = DECODE(MOD(r, 3), 0, 'DOB', 1, 'IND', 'SUI');
    precio = DECODE(MOD(r, 3), 0, 90, 1, 60, 150);
    INSERT INTO HABITACION VALUES (:hab, 'Habitación ' || :hab, :tipo, NULL, IIF(MOD(:r, 15) = 0, 'N', 'S'));
    IF (MOD(r, 20) = 0) THEN
      INSERT INTO BLOQUEO_HABITACION VALUES (:r, :hab, CURRENT_DATE - 100, CURRENT_DATE - 90, 'Mantenimiento');
    dia = CURRENT_DATE - 365;
    WHILE (dia < CURRENT_DATE) DO BEGIN
      res = res + 1;
      noches = 1 + MOD(res * 7, 4);
      fin = dia + noches;
      anulada = IIF(MOD(res, 12) = 0, 'S', 'N');
      INSERT INTO RESERVA_HOTEL VALUES (1, 1, :res, :dia - 20, :dia, :fin, 'Titular ' || :res, :anulada,
        IIF(:anulada = 'S', :dia - 5, NULL), IIF(:anulada = 'S', 'Cambio de planes', NULL), IIF(:anulada = 'S', 20, 0),
        IIF(MOD(:res, 3) = 0, NULL, IIF(MOD(:res, 3) = 1, 'WEB', 'BOOK')), IIF(MOD(:res, 5) = 0, 'EMP', 'PAR'),
        'S', IIF(:fin < CURRENT_DATE, 'S', 'N'));
      INSERT INTO DETALLERESERVA_HOTEL VALUES (1, 1, :res, 1, :dia, :fin, :noches, :hab, :tipo, 1 + MOD(:res, 2),
        MOD(:res, 3) / 2, IIF(:anulada = 'S', 'N', 'S'), IIF(:fin < CURRENT_DATE, 'S', 'N'),
        IIF(:fin < CURRENT_DATE - 7, 'S', 'N'), 10, IIF(MOD(:res, 10) = 0, 10, 0), 0);
      h = h + 1;
      INSERT INTO HUESPED VALUES (:h, 'Huésped ' || :h, IIF(MOD(:h, 4) = 0, NULL, IIF(MOD(:h, 2) = 0, 'MAD', 'BCN')),
        DECODE(MOD(:h, 5), 0, 'FRA', 1, 'DEU', 'ESP'), 'ESP');
      INSERT INTO DETALLERESERVA_HUESPED VALUES (1, 1, :res, 1, :h);
      IF (MOD(res, 2) = 0) THEN
        INSERT INTO DETALLERESERVA_SUPLEMENTO VALUES (1, :res, 1, 'DES');
      x = 0;
      WHILE (x < noches) DO BEGIN
        INSERT INTO DETALLERESERVA_PRECIODIAEST VALUES (1, :res, 1, :dia + :x, :precio);
        IF (MOD(res, 2) = 0) THEN
          INSERT INTO DETALLERESERVA_PRECIODIASUPL VALUES (1, :res, 1, 'DES', :dia + :x, 10, 1 + MOD(:res, 2));
        x = x + 1;
      END
      IF (MOD(res, 3) = 0) THEN
        INSERT INTO DETALLERESERVA_GASTO VALUES (:res, 1, :res, 1, DATEADD(20 HOUR TO CAST(:dia AS TIMESTAMP)),
          'A00003', 2, 1, 2.5, 10, 0, IIF(:fin < CURRENT_DATE - 7, 'S', 'N'));
      dia = fin + IIF(MOD(res, 4) = 0, 1, 0);
    END
    r = r + 1;
  END
END^
SET TERM ; ^
COMMIT;
